// The smallest complete host: it runs one virtual server, and prints what happens there until Return is pressed.
// The steps are in support/virtual_server.cpp.

#include "support/events.hpp"
#include "support/library.hpp"
#include "support/virtual_server.hpp"

int main() {
    ServerLibFunctions callbacks = sample::printing_callbacks();
    sample::print_talking(callbacks);
    callbacks.onClientConnectedEvent = [](uint64_t server, uint16_t client, uint64_t channel, unsigned*) {
        std::printf("Client %u joined channel %" PRIu64 " on virtual server %" PRIu64 "\n", client, channel, server);
    };
    callbacks.onUserLoggingMessageEvent = sample::exit_if_critical;

    return sample::run_with_library(callbacks, sample::run_test_server);
}
