#include "support/menu.hpp"

#include <chrono>
#include <climits>
#include <thread>

#include "support/input.hpp"
#include "support/library.hpp"
#include "support/virtual_server.hpp"

namespace sample {
namespace {

/// Lets the callbacks of a command print before the next prompt.
void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void print_help(const Menu& menu) {
    std::printf(
        "\n[q] - Quit\n"
        "[h] - Show this help\n"
        "[v] - List virtual servers\n"
        "[c] - Show channels of virtual server 1\n"
        "[l] - Show clients of virtual server 1\n"
        "[n] - Create new channel on virtual server 1 with generated name\n"
        "[N] - Create new channel on virtual server 1 with custom name\n"
        "[d] - Delete channel on virtual server 1\n"
        "%s"
        "[C] - Create new virtual server\n"
        "[E] - Edit virtual server\n"
        "[S] - Stop virtual server\n\n",
        menu.more_help);
}

/// Prints a line for each ID, until one fails.
void print_each(const auto& ids, const char* if_none, auto print_line) {
    for (const auto id : ids) {
        if (!print_line(id)) break;
    }
    std::printf("%s\n", ids.empty() ? if_none : "");
}

bool print_server(uint64_t server) {
    const auto name = server_text(server, VIRTUALSERVER_NAME, "Error getting virtual server nickname: %d\n");
    int slots = 0;
    if (!name || failed(zvxserver_getVirtualServerVariableAsInt(server, VIRTUALSERVER_MAXCLIENTS, &slots),
                        "Error getting virtual server slot count: %d\n"))
        return false;
    const auto identifier =
        server_text(server, VIRTUALSERVER_UNIQUE_IDENTIFIER, "Error getting virtual server unique identifier: %d\n");
    if (!identifier) return false;
    std::printf("ID=%" PRIu64 "  NAME=\"%s\"  CAPACITY=%d  Unique Identifier=\"%s\"\n", server, name->c_str(), slots,
                identifier->c_str());
    return true;
}

void list_servers(uint64_t) {
    std::printf("\nList of virtual servers:\n");
    uint64_t* servers = nullptr;
    if (failed(zvxserver_getVirtualServerList(&servers), "Error getting virtual server list: %d\n")) return;
    print_each(take_list(servers), "No virtual servers\n", print_server);
}

void list_channels(uint64_t server) {
    std::printf("\nList of channels on virtual server %" PRIu64 ":\n", server);
    uint64_t* channels = nullptr;
    if (failed(zvxserver_getChannelList(server, &channels), "Error getting channel list: %d\n")) return;
    print_each(take_list(channels), "No channels\n", [&](uint64_t channel) {
        const auto name = channel_name(server, channel, "Error querying channel name: %d\n");
        if (name) std::printf("%" PRIu64 " - %s\n", channel, name->c_str());
        return name.has_value();
    });
}

void list_clients(uint64_t server) {
    std::printf("\nList of clients on virtual server %" PRIu64 ":\n", server);
    uint16_t* clients = nullptr;
    if (failed(zvxserver_getClientList(server, &clients), "Error getting client list: %d\n")) return;
    print_each(take_list(clients), "No clients\n", [&](uint16_t client) {
        const auto name = nickname(server, client, "Error querying client nickname: %d\n");
        if (name) std::printf("%u - %s\n", client, name->c_str());
        return name.has_value();
    });
}

void create_named_channel(const Menu& menu) {
    discard_line();
    menu.create_channel(menu.server, read_name());
}

void delete_channel(uint64_t server) {
    if (const auto channel = read_number("\nEnter ID of channel to delete: ")) {
        failed_with_text(zvxserver_channelDelete(server, *channel, /*force*/ 0), "Error deleting channel: %s\n\n");
    }
}

void create_another_server(const Menu& menu) {
    const auto port = read_number("\nEnter server port (default 9987): ", INT_MAX);
    if (!port) return;
    const auto slots =
        read_number("\nEnter server capacity (default " + std::to_string(default_slots) + "): ", INT_MAX);
    if (slots) menu.create_server(read_name(), static_cast<int>(*port), static_cast<int>(*slots));
}

void edit_server(uint64_t) {
    const auto server = read_number("\nEnter ID of virtual server to edit: ");
    int current = 0;
    if (!server || failed(zvxserver_getVirtualServerVariableAsInt(*server, VIRTUALSERVER_MAXCLIENTS, &current),
                          "Error getting the current capcity of virtual server: %d\n\n"))
        return;
    const auto slots =
        read_number("\nEnter new capacity of virtual server (currently " + std::to_string(current) + "): ", INT_MAX);
    if (!slots || failed(zvxserver_setVirtualServerVariableAsUInt64(*server, VIRTUALSERVER_MAXCLIENTS, *slots),
                         "Error setting the new capacity: %d\n\n"))
        return;
    failed(zvxserver_flushVirtualServerVariable(*server), "Error flushing server variable updates %d\n\n");
}

void stop_server(uint64_t) {
    if (const auto server = read_number("\nEnter ID of virtual server to stop: ")) {
        failed(zvxserver_stopVirtualServer(*server), "Error stopping virtual server: %d\n\n");
    }
}

void stop_all_servers() {
    uint64_t* servers = nullptr;
    if (failed(zvxserver_getVirtualServerList(&servers), "Error getting virtual server list: %d\n")) return;
    for (const uint64_t server : take_list(servers)) {
        if (failed(zvxserver_stopVirtualServer(server), "Error stopping virtual server: %d\n")) return;
    }
}

/// Skips what is no command. Gives nothing when the user has had enough.
std::optional<int> read_command(const auto& commands) {
    std::printf("\nEnter Command (h for help)> ");
    for (int key = std::getchar(); key != 'q' && key != EOF; key = std::getchar()) {
        if (commands.contains(key)) return key;
        pause();
    }
    return {};
}

} // namespace

void run_menu(Menu menu) {
    auto commands = menu.more_commands;
    commands.insert({
        {'h', [&](uint64_t) { print_help(menu); }},
        {'v', list_servers},
        {'c', list_channels},
        {'l', list_clients},
        {'n',
         [&](uint64_t server) {
             menu.create_channel(server, "Channel_" + std::to_string(menu.next_channel_number++));
         }},
        {'N', [&](uint64_t) { create_named_channel(menu); }},
        {'d', delete_channel},
        {'C', [&](uint64_t) { create_another_server(menu); }},
        {'E', edit_server},
        {'S', stop_server},
    });

    std::printf("\nZentravox 3 server commandline interface\n");
    print_help(menu);
    while (const auto key = read_command(commands)) {
        commands.at (*key)(menu.server);
        pause();
    }
    std::printf("\nShutting down server...\n");
    pause();
    stop_all_servers();
}

} // namespace sample
