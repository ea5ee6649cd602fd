#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// The deployment's key set (`ZVX_KEYS_DIR`). Here is what both libraries hold.
namespace com::zentravox::keys {

/// The Ed25519 key behind `get_zentravox_root_key`.
extern const std::array<std::uint8_t, 32> root_public_key;

/// 68 characters: the key and nonce that protect packets before the key exchange.
extern const std::string_view pre_exchange_text;

/// 128 characters that scramble the key pair inside an identity text.
extern const std::string_view identity_scramble;

} // namespace com::zentravox::keys
