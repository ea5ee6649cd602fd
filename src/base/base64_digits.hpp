#pragma once

#include <optional>
#include <string>

#include "base/bytes.hpp"

namespace com::zentravox {

/// Bytes as digits of six bits, without padding. The alphabets of RFC 4648 differ only in their last two digits.
class Base64_Digits {
public:
    constexpr Base64_Digits(char digit_62, char digit_63) {
        constexpr std::string_view common = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::ranges::copy(common, m_digits.begin());
        m_digits[62] = digit_62;
        m_digits[63] = digit_63;
        m_values.fill(invalid);
        for (std::uint8_t value = 0; value < 64; ++value) m_values[static_cast<std::uint8_t>(m_digits[value])] = value;
    }

    std::string encode(Byte_View bytes) const {
        std::string text;
        unsigned bits = 0;
        int pending = 0;
        for (const std::uint8_t byte : bytes) {
            bits = bits << 8 | byte;
            for (pending += 8; pending >= 6; pending -= 6) text += m_digits[bits >> (pending - 6) & 63];
        }
        if (pending > 0) text += m_digits[bits << (6 - pending) & 63];
        return text;
    }

    /// Refuses any character that is no digit, "=" included. Bits that fill no byte at the end are dropped unseen.
    std::optional<Bytes> decode(std::string_view text) const {
        Bytes bytes;
        unsigned bits = 0;
        int pending = 0;
        for (const std::uint8_t character : bytes_of(text)) {
            if (m_values[character] == invalid) return std::nullopt;
            bits = bits << 6 | m_values[character];
            pending += 6;
            if (pending >= 8) {
                pending -= 8;
                bytes.push_back(static_cast<std::uint8_t>(bits >> pending));
            }
        }
        return bytes;
    }

private:
    static constexpr std::uint8_t invalid = 0xFF;

    std::array<char, 64> m_digits{};
    std::array<std::uint8_t, 256> m_values{};
};

} // namespace com::zentravox
