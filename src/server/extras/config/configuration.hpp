#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/properties/variables.hpp"
#include "server/extras/tokens/token_settings.hpp"

namespace com::zentravox::server {

struct CommandlineConfig {
    Variables* variables = nullptr; ///< The process's start parameters; not owned.
};

/// The kit has no HTTP interface, so the loader leaves this list empty.
struct HTTPApiKeysConfig {
    struct Entry {
        std::array<std::uint8_t, 32> key_hash{};
        std::string scope;
        std::int32_t user_id = 0;
    };

    std::vector<Entry> keys;
};

/// What a configuration file can set.
struct Configuration {
    CommandlineConfig command_line;
    HTTPApiKeysConfig api_keys;
    chat::ChatConfig chat;
    serverlib::httpfiletransfer::Config file_transfer;
};

} // namespace com::zentravox::server
