/* A host in C99 that returns from main while it connects. With an argument it stops the library from an exit handler
 * instead, which was registered before any of the library's own. */
#include <stdlib.h>

#include <zentravox/client.h>

static void stop_library(void) {
    if (zvxclient_destroyClientLib() != ERROR_ok) abort();
}

int main(int argc, char** argv) {
    static const ClientUIFunctions callbacks;
    static char* identity;
    uint64_t handler = 0;
    (void)argv;
    if (argc > 1) atexit(stop_library);
    /* Nothing listens on the port of tcpmux. */
    return zvxclient_initClientLib(&callbacks, NULL, LOG_SINK_CONSOLE, NULL, "nosound") ||
           zvxclient_spawnNewServerConnectionHandler(0, &handler) ||
           zvxclient_registerCustomDevice("device", "Device", 48000, 1, 48000, 2) ||
           zvxclient_openPlaybackDevice(handler, "custom", "device") ||
           zvxclient_openCaptureDevice(handler, "custom", "device") || zvxclient_createIdentity(&identity) ||
           zvxclient_startConnection(handler, identity, "127.0.0.1", 1, "Ann", NULL, "", "");
}
