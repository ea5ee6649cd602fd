#pragma once

#include <mbedtls/error.h>

#include <array>
#include <stdexcept>

namespace com::zentravox3::voxnative_crypto {

/// Turns a failed mbedtls call into a std::runtime_error that carries the library's text.
inline void check_mbedtls(int result) {
    if (result == 0) return;
    std::array<char, 256> text{};
    mbedtls_strerror(result, text.data(), text.size());
    throw std::runtime_error(text.data());
}

} // namespace com::zentravox3::voxnative_crypto
