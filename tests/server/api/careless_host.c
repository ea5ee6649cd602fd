/* A host in C99 that returns from main while a server runs. With an argument it stops the library from an exit handler
 * instead, which was registered before any of the library's own. */
#include <stdlib.h>

#include <zentravox/server.h>

static void stop_library(void) {
    if (zvxserver_destroyServerLib() != ERROR_ok) abort();
}

int main(int argc, char** argv) {
    static const ServerLibFunctions callbacks;
    uint64_t server = 0;
    (void)argv;
    if (argc > 1) atexit(stop_library);
    return zvxserver_initServerLib(&callbacks, LOG_SINK_CONSOLE, NULL) != ERROR_ok ||
           zvxserver_createVirtualServer(0, "127.0.0.1", "Left running", NULL, 1, &server) != ERROR_ok;
}
