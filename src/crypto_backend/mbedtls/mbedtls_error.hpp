#pragma once

#include <mbedtls/error.h>

#include <array>
#include <stdexcept>
#include <string>

namespace com::zentravox3::voxnative_crypto {

/// The library's own text for a result code.
inline std::string mbedtls_error_text(int result) {
    std::array<char, 256> text{};
    mbedtls_strerror(result, text.data(), text.size());
    return text.data();
}

/// Turns a failed mbedtls call into a std::runtime_error that carries the library's text.
inline void check_mbedtls(int result) {
    if (result != 0) throw std::runtime_error(mbedtls_error_text(result));
}

} // namespace com::zentravox3::voxnative_crypto
