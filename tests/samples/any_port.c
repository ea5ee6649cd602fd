/* Preloaded into a sample, whose ports are fixed: every socket binds to loopback, on a port that the system chooses.
 * The choice for IPv4 goes to standard output. */
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

static int bind_v4(int socket, const struct sockaddr_in* wanted) {
    struct sockaddr_in chosen = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t length = sizeof chosen;
    if (syscall(SYS_bind, socket, &chosen, length) || getsockname(socket, (struct sockaddr*)&chosen, &length))
        return -1;
    printf("port %d is now %d\n", ntohs(wanted->sin_port), ntohs(chosen.sin_port));
    return 0;
}

__attribute__((visibility("default"))) int bind(int socket, const struct sockaddr* address, socklen_t length) {
    const struct sockaddr_in6 v6 = {.sin6_family = AF_INET6, .sin6_addr = IN6ADDR_LOOPBACK_INIT};
    if (address->sa_family == AF_INET) return bind_v4(socket, (const struct sockaddr_in*)address);
    if (address->sa_family == AF_INET6) return (int)syscall(SYS_bind, socket, &v6, sizeof v6);
    return (int)syscall(SYS_bind, socket, address, length);
}
