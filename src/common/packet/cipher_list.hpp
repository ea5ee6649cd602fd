#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/packet/protection.hpp"

namespace com::zentravox {

/// Reads a list such as "AES-256, AES-128". Nothing if it is empty, or if any item is not exactly a cipher's name.
std::optional<std::vector<Protocol_Encryption_Cipher>> parse_cipher_list(std::string_view text);

} // namespace com::zentravox
