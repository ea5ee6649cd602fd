#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/encryption/certificates/certificate_data.hpp"
#include "server/tree/channel_creation_params.hpp"

namespace com::zentravox::server {

/// How far a password has come on its way to being stored.
enum class Password_Form {
    plain,
    client, ///< Hashed once, as clients send it.
    stored, ///< Hashed again, with the server's salt.
};

/// What a virtual server starts with, besides its properties.
struct Start_Options {
    std::vector<ZVXChannelCreationParams> channels{};         ///< Parents before their children.
    Password_Form passwords = Password_Form::plain;           ///< Of these channels and of the server.
    zentravox3::certificates::Certificate_Data certificate{}; ///< Issues the keys of the handshakes.
    std::string key_pair{};                                   ///< Unless empty, replaces `virtualserver_keypair`.
    std::uint32_t max_clients = 0;                            ///< Unless 0, replaces `virtualserver_maxclients`.
};

} // namespace com::zentravox::server
