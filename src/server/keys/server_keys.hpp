#pragma once

#include <string_view>

#include "base/bytes.hpp"
#include "common/encryption/certificates/certificate_data.hpp"
#include "common/encryption/ed25519/ed25519.hpp"

/// The part of the deployment's key set that only the server library holds.
namespace com::zentravox::server::keys {

/// The ZVX_SERVER certificate, issued by the root, with its key pair: the issuer of every handshake's ephemeral key.
/// Throws if the key set is damaged.
zentravox3::certificates::Certificate_Data server_certificate();

/// Verifies a client's signature of its platform and version.
const zentravox3::ed25519::Public_Key_t& version_verification_key();

/// What a browser meets before it has logged in: a certificate and its key, both DER, and an ICE password.
Byte_View web_login_certificate();
Byte_View web_login_key();
std::string_view web_login_password();

} // namespace com::zentravox::server::keys
