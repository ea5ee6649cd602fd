/* Preloaded into a host: a file whose name holds "slow-to-open" takes as long to open as a sleeping disk, which is
 * until the test removes the file of the same name followed by ".gate", or at most 20 s. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static void wait_for_gate(const char* path) {
    static const char gate_ending[] = ".gate";
    char gate[4096];
    const size_t length = strlen(path);
    if (!strstr(path, "slow-to-open") || length + sizeof gate_ending > sizeof gate) return;
    memcpy(gate, path, length);
    memcpy(gate + length, gate_ending, sizeof gate_ending);
    const struct timespec pause = {.tv_nsec = 10 * 1000 * 1000};
    struct stat ignored;
    for (int turn = 0; turn < 2000 && syscall(SYS_newfstatat, AT_FDCWD, gate, &ignored, 0) == 0; ++turn) {
        nanosleep(&pause, NULL);
    }
}

static int open_at(int folder, const char* path, int flags, va_list more) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(more, int) : 0;
    wait_for_gate(path);
    return (int)syscall(SYS_openat, folder, path, flags, mode);
}

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const int result = open_at(AT_FDCWD, path, flags, more);
    va_end(more);
    return result;
}

__attribute__((visibility("default"), alias("open"))) int open64(const char* path, int flags, ...);
