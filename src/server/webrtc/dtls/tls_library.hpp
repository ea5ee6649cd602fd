#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "crypto_backend/ecc/curve.hpp"
#include "crypto_backend/mbedtls/mbedtls_error.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server::webrtc {

using zentravox3::voxnative_crypto::mbedtls_error_text;
using zentravox3::voxnative_crypto::Mbedtls_Object;
using zentravox3::voxnative_crypto::Random;
using zentravox3::voxnative_crypto::curve::draw_random;

/// Passes the result of an mbedtls call on, or throws std::runtime_error if it is a failure.
inline int check_tls(int result, std::string_view failure) {
    if (result < 0) throw std::runtime_error(concat(failure, ": ", mbedtls_error_text(result)));
    return result;
}

} // namespace com::zentravox::server::webrtc
