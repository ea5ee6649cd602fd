#pragma once

#include <cstdint>
#include <string>

#include "server/virtual_server/core/server_context.hpp"

// What a `clientinit` must satisfy before there is a client.

namespace com::zentravox::server {

/// No server lets an older build in, whatever its own minimum.
inline constexpr std::uint64_t oldest_client_build = 1373587200;

/// Why a login is refused, if it is.
struct Login_Refusal {
    Error error;

    /// The login sends this refusal itself, with `detail`. Any other is left to the transport.
    bool explained = false;
    std::string detail{};

    explicit operator bool() const { return static_cast<bool>(error); }
};

/// Whether enough work went into the identity.
Login_Refusal check_security_level(const Server_Context& server, const Variables& login, const std::string& public_key);

/// Cleans the texts, and checks the properties and the client's build.
Login_Refusal checkClientInitValues(const Server_Context& server, Variables& login);

} // namespace com::zentravox::server
