#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/clock.hpp"
#include "common/properties/variables.hpp"
#include "server/extras/tokens/jwt.hpp"
#include "server/extras/tokens/token_settings.hpp"

// The HS512 tokens with which a client presents itself to the services beside a server. Making one throws if a text
// that goes into it is not UTF-8.

namespace com::zentravox::chat {

/// Names a client of a virtual server. Empty if the client's unique identifier is malformed.
std::string make_chat_token(const ChatConfig& config, const Variables& client, const Variables& server,
                            const Clock& clock = Clock::steady());

} // namespace com::zentravox::chat

namespace com::zentravox::serverlib::httpfiletransfer {

enum class File_Transfer_Permission : int {
    upload,
    user_meta,
    channel_meta,
    server_meta,
    list_channel_files,
    list_user_files,
    get_file,
    delete_file,
};

struct Transfer_Quota {
    std::int64_t read = 0;
    std::int64_t write = 0;
    std::int64_t store = 0;
};

/// What a file-transfer token says. The subject's parts and `fs` mean whatever the receiving service takes them for.
struct File_Transfer_Grant {
    Key_Settings key;
    std::array<std::string, 3> subject;
    std::unordered_map<File_Transfer_Permission, std::string> permissions;
    std::int64_t fs = 0;
    std::chrono::seconds duration{};
    Transfer_Quota server_quota;
    Transfer_Quota channel_quota;
    Transfer_Quota user_quota;
};

jwx::Json transfer_quota_to_json(const Transfer_Quota& quota);

std::string make_file_transfer_token(const File_Transfer_Grant& grant, const Clock& clock = Clock::steady());

} // namespace com::zentravox::serverlib::httpfiletransfer
