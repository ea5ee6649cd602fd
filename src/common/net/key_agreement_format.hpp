#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.hpp"
#include "common/encryption/crypt.hpp"

// What both sides of a key agreement go by.

namespace com::zentravox::key_agreement {

/// The client's part of the IV, and the server's in each scheme.
inline constexpr std::size_t alpha_size = 10;
inline constexpr std::size_t ed25519_beta_size = 54;
inline constexpr std::size_t x25519_beta_size = 32;

/// Between the two clocks, in seconds.
inline constexpr std::int64_t largest_time_difference = 12 * 60 * 60;

/// Nothing unless the text is the Base64 of exactly that many bytes.
template <class Array>
std::optional<Array> decode_exactly(std::string_view text) {
    Array array;
    const auto bytes = Crypt::decodeBase64(text, array.size());
    if (!bytes || bytes->size() != array.size()) return std::nullopt;
    std::ranges::copy(*bytes, array.begin());
    return array;
}

/// What each side of the X25519 agreement signs.
inline Bytes dated_key(Byte_View public_key, std::uint64_t time) {
    Bytes message;
    Byte_Writer(message).bytes(public_key).big_endian(time);
    return message;
}

} // namespace com::zentravox::key_agreement
