#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/encryption/key_manager.hpp"

namespace com::zentravox::client {

/// Who logs in where. Passwords are in the clear.
struct Login_Request {
    std::unique_ptr<KeyManager> identity;
    std::uint64_t key_offset = 0; ///< The counter that gives the identity its security level.

    std::string address{}; ///< A host name or a literal address; one of IPv6 may stand in brackets.
    unsigned port = 0;

    std::string nickname{};
    std::string default_channel{}; ///< Escaped names joined by slashes, or a slash and an ID.
    std::string default_channel_password{};
    std::string server_password{};
    std::string hwid{};
    std::optional<std::string> meta_data{}; ///< Without it the own client keeps what it has.
};

} // namespace com::zentravox::client
