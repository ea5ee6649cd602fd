#include "support/events.hpp"

#include <cstdlib>

#include "support/library.hpp"

namespace sample {

ServerLibFunctions printing_callbacks() {
    ServerLibFunctions callbacks{};
    callbacks.onClientDisconnectedEvent = [](uint64_t server, uint16_t client, uint64_t channel) {
        std::printf("Client %u left channel %" PRIu64 " on virtual server %" PRIu64 "\n", client, channel, server);
    };
    callbacks.onClientMovedEvent = [](uint64_t server, uint16_t client, uint64_t from, uint64_t to) {
        std::printf("Client %u moved from channel %" PRIu64 " to channel %" PRIu64 " on virtual server %" PRIu64 "\n",
                    client, from, to, server);
    };
    callbacks.onChannelCreatedEvent = [](uint64_t server, uint16_t invoker, uint64_t channel) {
        std::printf("Channel %" PRIu64 " created by %u on virtual server %" PRIu64 "\n", channel, invoker, server);
    };
    callbacks.onChannelEditedEvent = [](uint64_t server, uint16_t invoker, uint64_t channel) {
        std::printf("Channel %" PRIu64 " edited by %u on virtual server %" PRIu64 "\n", channel, invoker, server);
    };
    callbacks.onChannelDeletedEvent = [](uint64_t server, uint16_t invoker, uint64_t channel) {
        std::printf("Channel %" PRIu64 " deleted by %u on virtual server %" PRIu64 "\n", channel, invoker, server);
    };
    return callbacks;
}

void print_talking(ServerLibFunctions& callbacks) {
    callbacks.onClientStartTalkingEvent = [](uint64_t server, uint16_t client) {
        std::printf("onClientStartTalkingEvent serverID=%" PRIu64 ", clientID=%u\n", server, client);
    };
    callbacks.onClientStopTalkingEvent = [](uint64_t server, uint16_t client) {
        std::printf("onClientStopTalkingEvent serverID=%" PRIu64 ", clientID=%u\n", server, client);
    };
}

std::optional<std::string> print_arrival(uint64_t server, uint16_t client, uint64_t channel) {
    char* text = nullptr;
    if (failed_with_text(zvxserver_getClientVariableAsString(server, client, CLIENT_NICKNAME, &text),
                         "Error querying client nickname: %s\n"))
        return {};
    std::printf("Client '%s' joined channel %" PRIu64 " on virtual server %" PRIu64 "\n", text, channel, server);
    return take_text(text);
}

void exit_if_critical(const char*, int level, const char*, uint64_t, const char*, const char*) {
    // Not `exit`: the library's threads are still running.
    if (level == LogLevel_CRITICAL) std::_Exit(EXIT_FAILURE);
}

} // namespace sample
