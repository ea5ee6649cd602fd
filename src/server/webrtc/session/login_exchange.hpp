#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/webrtc/session/credentials.hpp"

namespace com::zentravox::server::webrtc {

/// The browser's answer to "serverhello".
struct Login_Message {
    Bytes public_key;
    Bytes iv;
    Bytes encrypted_credentials;

    /// Nothing unless all three are there, and of the right sizes.
    static std::optional<Login_Message> parse(std::string_view text);
};

/// The server's side of the challenge in which it and a browser each sign both IVs with their identity key.
/// docs/web-clients.md shows the messages.
class Login_Exchange {
public:
    explicit Login_Exchange(Credentials& credentials);
    Login_Exchange(const Login_Exchange&) = delete;
    Login_Exchange& operator=(const Login_Exchange&) = delete;
    ~Login_Exchange();

    std::string hello() const;

    /// The browser's unique identifier, if it has proved its identity.
    std::optional<std::string> verify(const Login_Message& login);

    /// "serverlogin", for a browser that has been verified.
    std::string reply(std::string_view ice_user_fragment, std::string_view ice_password) const;

private:
    bool is_proof(Byte_View identity, Byte_View signature) const;
    Bytes apply_cipher(Byte_View text, Byte_View iv) const;

    const Credentials& m_credentials;
    const p256::Key_Pair m_ephemeral;
    const Bytes m_iv;
    p256::Number m_shared_key{};
    std::array<std::uint8_t, 32> m_digest{};
};

} // namespace com::zentravox::server::webrtc
