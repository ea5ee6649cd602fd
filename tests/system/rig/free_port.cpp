/*
 * Binds a UDP socket to port 0, for which the kernel picks a free port, and reads that port back.
 * Closing the socket gives the port up again, so another process can take it.
 */
#include "system/rig/free_port.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/scope_exit.hpp"

namespace com::zentravox::test {

unsigned free_udp_port() {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const Scope_Exit closing([&] { close(probe); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    // A failed `socket` also ends here, as `bind` refuses its -1.
    if (bind(probe, generic, size) != 0 || getsockname(probe, generic, &size) != 0) {
        throw std::system_error(errno, std::generic_category(), "no free port");
    }
    return ntohs(address.sin_port);
}

} // namespace com::zentravox::test
