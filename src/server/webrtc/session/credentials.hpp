#pragma once

#include <string>
#include <string_view>

#include "common/properties/variables.hpp"
#include "crypto_backend/ecc/ecc.hpp"
#include "server/webrtc/dtls/dtls_context.hpp"

namespace com::zentravox::server::webrtc {

using zentravox3::voxnative_crypto::Cryptlib;
using zentravox3::voxnative_crypto::p256;

/// The key pair of the text that `virtualserver_keypair` holds. Throws std::runtime_error.
p256::Key_Pair parse_server_identity(const Cryptlib& cryptlib, std::string_view text);

/// All by which a virtual server proves itself to browsers. Any thread may use it.
struct Credentials {
    /// Gives the properties a certificate if they have none. Throws std::runtime_error.
    /// @param login_signers  How many login handshakes may sign at once.
    /// @param clock  By which cookies live. It must outlive them.
    explicit Credentials(Variables& properties, std::size_t login_signers = 1, const Clock& clock = Clock::steady());

    const Cryptlib cryptlib;
    Random random{cryptlib};
    Main_Certificate main_certificate;
    Login_Certificate login_certificate;
    const std::string main_fingerprint = main_certificate.fingerprint();
    const p256::Key_Pair identity;
    Dtls_Cookies cookies;
    const Dtls_Configuration login_configuration{login_certificate, cookies, random};
    const Dtls_Configuration main_configuration{main_certificate, cookies, random};
};

} // namespace com::zentravox::server::webrtc
