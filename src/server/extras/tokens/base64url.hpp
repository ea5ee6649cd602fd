#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.hpp"

namespace com::zentravox::jwx {

/// The URL-safe alphabet of RFC 4648, without padding.
std::string base64url_encode(Byte_View bytes);

inline std::string base64url_encode(std::string_view text) {
    return base64url_encode(bytes_of(text));
}

/// Refuses any character outside the alphabet, "=" included. Bits that fill no byte at the end are dropped unseen.
std::optional<Bytes> base64url_decode(std::string_view text);

} // namespace com::zentravox::jwx
