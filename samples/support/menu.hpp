#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace sample {

/// A menu of one-letter commands, and what a sample brings to it.
struct Menu {
    uint64_t server; ///< The one that the commands for channels and clients work on.
    int next_channel_number;
    std::function<uint64_t(const std::string& name, int port, int slots)> create_server;
    std::function<void(uint64_t server, const std::string& name)> create_channel;

    std::map<int, std::function<void(uint64_t server)>> more_commands{};
    const char* more_help = "\n";
};

/// Takes commands until "q" or the end of the input, and then stops all virtual servers.
void run_menu(Menu menu);

} // namespace sample
