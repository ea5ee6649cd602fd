#pragma once

#include "base/base64_digits.hpp"

// The URL-safe Base64 of RFC 4648, without padding.
namespace com::zentravox::jwx {

inline constexpr Base64_Digits url_safe_digits('-', '_');

inline std::string base64url_encode(Byte_View bytes) {
    return url_safe_digits.encode(bytes);
}

inline std::string base64url_encode(std::string_view text) {
    return base64url_encode(bytes_of(text));
}

inline std::optional<Bytes> base64url_decode(std::string_view text) {
    return url_safe_digits.decode(text);
}

} // namespace com::zentravox::jwx
