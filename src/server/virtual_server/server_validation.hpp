#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/errors/error.hpp"
#include "common/packet/protection.hpp"
#include "common/properties/variables.hpp"

// The rules for the properties of a virtual server, at its creation and in an edit.

namespace com::zentravox::server {

/// In seconds. An interval of 0 never reloads the banner.
inline constexpr int shortest_banner_interval = 60;

/// `invalid_parameter` if a property is set that only the server itself writes.
Error checkWritableVirtualServerVariables(const Variables& edit);

/// Checks encodings, lengths and ranges. What is not set passes.
Error validateVirtualServerVariables(const Variables& properties);

/// Cleans the name and the welcome message of control characters, where they are set.
void sanitizeVirtualServerTexts(Variables& properties);

/// The cipher called "AES-128" or "AES-256".
std::optional<Protocol_Encryption_Cipher> encryptionCipherId(std::string_view name);

/// The ciphers of a list with commas, in its order. Empty if one of its names is unknown.
std::vector<Protocol_Encryption_Cipher> parseEncryptionCipherList(std::string_view list);

} // namespace com::zentravox::server
