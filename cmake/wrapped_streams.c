/* Gives static archives that were compiled for programs a stdout and a stderr that a shared library can relocate.
 * The linker redirects every use of the two names here (see zvx_shared_library). */
#include <stdio.h>

extern __attribute__((visibility("default"))) FILE *__real_stdout, *__real_stderr;
__attribute__((visibility("hidden"))) FILE *__wrap_stdout, *__wrap_stderr;

__attribute__((constructor(101))) static void copy_streams(void) {
    __wrap_stdout = __real_stdout;
    __wrap_stderr = __real_stderr;
}
