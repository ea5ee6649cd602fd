#pragma once

#include <mbedtls/error.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "crypto_backend/ecc/curve.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server::webrtc {

using zentravox3::voxnative_crypto::Mbedtls_Object;
using zentravox3::voxnative_crypto::Random;
using zentravox3::voxnative_crypto::curve::draw_random;

inline std::string tls_error_text(int result) {
    std::array<char, 256> text{};
    mbedtls_strerror(result, text.data(), text.size());
    return text.data();
}

/// Passes the result of an mbedtls call on, or throws std::runtime_error if it is a failure.
inline int check_tls(int result, std::string_view failure) {
    if (result < 0) throw std::runtime_error(concat(failure, ": ", tls_error_text(result)));
    return result;
}

} // namespace com::zentravox::server::webrtc
