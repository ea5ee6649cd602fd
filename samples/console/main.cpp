// A host with a menu of one-letter commands. It makes and changes channels by staging their properties.

#include "support/events.hpp"
#include "support/input.hpp"
#include "support/library.hpp"
#include "support/menu.hpp"
#include "support/virtual_server.hpp"

namespace {

using namespace sample;

// Turns away a client for which print_arrival() returns exactly "BlockMe"; the comparison is
// case-sensitive, so "blockme" gets in.
void on_client_connected(uint64_t server, uint16_t client, uint64_t channel, unsigned* refusal) {
    if (print_arrival(server, client, channel) != "BlockMe") return;
    // The callback returns nothing, so the refusal travels through this pointer. The early return
    // above leaves the value as the library passed it.
    std::printf("Blocking bad client!\n");
    *refusal = ERROR_not_logged_in;
}

void on_server_text_message(uint64_t server, uint16_t client, const char* text) {
    if (const auto sender = nickname(server, client, "Error getting client nickname: %d\n")) {
        std::printf("Text message in server chat by %s: %s\n", sender->c_str(), text);
    }
}

void on_channel_text_message(uint64_t server, uint16_t client, uint64_t channel, const char* text) {
    // Both lookups must succeed before anything is printed. A failed nickname drops the message
    // and skips the channel lookup.
    const auto sender = nickname(server, client, "Error getting client nickname: %d\n");
    if (!sender) return;
    if (const auto name = channel_name(server, channel, "Error getting channel name: %d\n")) {
        std::printf("Text message in channel '%s' by %s: %s\n", name->c_str(), sender->c_str(), text);
    }
}

/// Here a host could wrap each datagram in an encryption of its own.
void on_datagram(char** /*data*/, unsigned* /*size*/) {}

// Serves both as the maker of the first server in run() and as the menu's create_server entry, so
// its parameters must fit that entry. The key pair is chosen by port before the server is created.
uint64_t create_announced_server(const std::string& name, int port, int slots) {
    const std::string key_pair = choose_identity(port);
    std::printf("Create virtual server with %d slots\n", slots);
    return create_server(name, port, slots, key_pair);
}

// Stages the properties one by one under channel ID 0, then turns them into one channel with a
// single flush. Nothing is created if a setter fails, because the flush is then skipped.
void create_channel(uint64_t server, const std::string& name) {
    // The two zeros mean different things: in the setters 0 stands for the channel still to be
    // made, in the flush it is the parent.
    constexpr uint64_t new_channel = 0;
    constexpr uint64_t top_level = 0;
    const auto text = [&](ChannelProperty property, const char* value) {
        return zvxserver_setChannelVariableAsString(server, new_channel, property, value);
    };
    const auto number = [&](ChannelProperty property, int value) {
        return zvxserver_setChannelVariableAsInt(server, new_channel, property, value);
    };

    uint64_t channel = 0;
    // The first error code survives to the end, since each later step runs only while error is 0.
    // If the topic fails, the five steps after it are skipped and the topic's code is printed.
    unsigned error = text(CHANNEL_NAME, name.c_str());
    if (!error) error = text(CHANNEL_TOPIC, "Test channel topic");
    if (!error) error = text(CHANNEL_DESCRIPTION, "Test channel description");
    if (!error) error = number(CHANNEL_FLAG_PERMANENT, 1);
    if (!error) error = number(CHANNEL_FLAG_SEMI_PERMANENT, 0);
    if (!error) error = number(CHANNEL_CODEC_QUALITY, best_codec_quality);
    if (!error) error = zvxserver_flushChannelCreation(server, top_level, &channel);
    if (!failed(error, "Error creating channel: %d\n")) std::printf("\nCreated channel: %" PRIu64 "\n\n", channel);
}

void rename_channel(uint64_t server) {
    const auto channel = read_number("\nEnter ID of channel to rename: ");
    if (!channel) return;
    // The name is asked for only once an ID was entered. The temporary string lives until the
    // setter returns, so its c_str() stays valid for the call.
    unsigned error = zvxserver_setChannelVariableAsString(server, *channel, CHANNEL_NAME, read_name().c_str());
    // The setter only stages the new name; this flush applies it to the existing channel.
    if (!error) error = zvxserver_flushChannelVariable(server, *channel);
    if (!failed(error, "Error renaming channel: %d\n\n")) std::printf("Renamed channel %" PRIu64 "\n\n", *channel);
}

void move_client(uint64_t server) {
    // The limit belongs to the cast below: client IDs have 16 bits, and 65537 would be cut to
    // client 1.
    const auto client = read_number("\nEnter ID of client to move: ", UINT16_MAX);
    if (!client) return;
    const auto channel = read_number("\nEnter ID of channel to move client into: ");
    if (!channel) return;
    // The list is passed without a count, so the trailing 0 marks its end and must stay last.
    const uint16_t clients[] = {static_cast<uint16_t>(*client), 0};
    if (failed_with_text(zvxserver_clientMove(server, *channel, clients), "Error moving client: %s\n\n")) return;
    std::printf("Client %d moved to channel %" PRIu64 "\n", clients[0], *channel);
}

bool run() {
    std::printf("Server running\n");
    if (!print_version()) return false;
    const uint64_t server = create_announced_server("ZVX SDK Test Server", default_port, default_slots);
    if (!configure_server(server)) return false;
    // Designated initializers must keep the order in which the struct declares its members. A
    // command's letter and its help line are separate entries, so change both together.
    run_menu({
        .server = server,
        .next_channel_number = 1,
        .create_server = create_announced_server,
        .create_channel = create_channel,
        .more_commands = {{'r', rename_channel}, {'m', move_client}},
        .more_help = "[r] - Rename channel on virtual server 1\n"
                     "[m] - Move client on virtual server 1\n",
    });
    return true;
}

} // namespace

int main() {
    // The ready-made table comes first, because the assignments below replace single entries of
    // it.
    ServerLibFunctions callbacks = printing_callbacks();
    print_talking(callbacks);
    callbacks.onClientConnectedEvent = on_client_connected;
    callbacks.onServerTextMessageEvent = on_server_text_message;
    callbacks.onChannelTextMessageEvent = on_channel_text_message;
    callbacks.onUserLoggingMessageEvent = exit_if_critical;
    // One handler fits both directions, as it leaves the data and the size untouched.
    callbacks.onOutgoingPacketEvent = on_datagram;
    callbacks.onIncomingPacketEvent = on_datagram;

    return run_with_library(callbacks, run);
}
