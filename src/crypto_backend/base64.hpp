#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace com::zentravox3::voxnative_crypto {

/// Base64 in the standard alphabet with padding.
///
/// Backends agree on well-formed text. They differ in the oddities they accept and in whether a bad text throws
/// std::runtime_error or std::invalid_argument, so read a peer's text with `try_decode`.
class Base64 {
public:
    /// The length of the text, its terminating NUL included.
    static std::size_t encoded_size(const std::uint8_t* /*data*/, std::size_t length) {
        return (length + 2) / 3 * 4 + 1;
    }

    /// Writes the text and a NUL and returns `encoded_size`. Throws std::invalid_argument if `out` is too small.
    static std::size_t encode(const std::uint8_t* data, std::size_t length, char* out, std::size_t out_size);

    static std::string encode(const std::uint8_t* data, std::size_t length) {
        std::string text(encoded_size(data, length), '\0');
        text.resize(encode(data, length, text.data(), text.size()) - 1);
        return text;
    }

    static std::string encode(std::span<const std::uint8_t> data) { return encode(data.data(), data.size()); }

    /// Room enough for what the text decodes to. A trailing NUL is not part of the text.
    static std::size_t decoded_size(const char* text, std::size_t length);

    /// Returns the number of bytes written. Throws on a bad text and if `out` is too small.
    static std::size_t decode(const char* text, std::size_t length, std::uint8_t* out, std::size_t out_size);

    static std::vector<std::uint8_t> decode(const char* text, std::size_t length) {
        std::vector<std::uint8_t> bytes(decoded_size(text, length));
        bytes.resize(decode(text, length, bytes.data(), bytes.size()));
        return bytes;
    }

    static std::vector<std::uint8_t> decode(std::string_view text) { return decode(text.data(), text.size()); }

    /// As `decode`, but a text that is not Base64 gives nothing.
    static std::optional<std::vector<std::uint8_t>> try_decode(std::string_view text) {
        try {
            return decode(text);
        } catch (const std::runtime_error&) {
            return std::nullopt;
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }
};

} // namespace com::zentravox3::voxnative_crypto
