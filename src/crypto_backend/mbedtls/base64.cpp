/*
 * Wraps the mbedtls Base64 functions for text that may carry a terminating NUL: encoding writes
 * and counts one, and decoding drops it before mbedtls sees the characters.
 */
#include "crypto_backend/base64.hpp"

#include <mbedtls/base64.h>

#include "crypto_backend/mbedtls/mbedtls_error.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

// A null pointer becomes an empty span, whatever length came with it.
std::span<const unsigned char> as_characters(const char* text, std::size_t length) {
    return {reinterpret_cast<const unsigned char*>(text), text == nullptr ? 0 : length};
}

// mbedtls would reject a NUL as an invalid character. One call removes at most one.
std::span<const unsigned char> without_terminator(std::span<const unsigned char> text) {
    return !text.empty() && text.back() == '\0' ? text.first(text.size() - 1) : text;
}

} // namespace

std::size_t Base64::encode(const std::uint8_t* data, std::size_t length, char* out, std::size_t out_size) {
    if (out_size < encoded_size(data, length)) {
        throw std::invalid_argument("Error encoding data: Output buffer too small");
    }
    std::size_t written = 0;
    check_mbedtls(mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out), out_size, &written, data, length));
    out[written] = '\0'; // mbedtls writes none for empty input.
    // mbedtls leaves the terminator out of its count: 3 bytes give 4 characters, and the result is
    // 5.
    return written + 1;
}

std::size_t Base64::decoded_size(const char* text, std::size_t length) {
    const auto characters = without_terminator(as_characters(text, length));
    std::size_t size = 0;
    const int result = mbedtls_base64_decode(nullptr, 0, &size, characters.data(), characters.size());
    // With no output buffer, this error is the normal answer, and `size` then holds the length
    // needed. Invalid characters still throw.
    if (result != MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL) check_mbedtls(result);
    return size;
}

std::size_t Base64::decode(const char* text, std::size_t length, std::uint8_t* out, std::size_t out_size) {
    const auto characters = without_terminator(without_terminator(as_characters(text, length)));
    std::size_t written = 0;
    check_mbedtls(mbedtls_base64_decode(out, out_size, &written, characters.data(), characters.size()));
    return written;
}

} // namespace com::zentravox3::voxnative_crypto
