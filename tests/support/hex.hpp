/*
 * Turns bytes into lowercase hexadecimal text and back, as vectors or as fixed-size arrays.
 */
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.hpp"

namespace com::zentravox::test {

inline std::string to_hex(Byte_View bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
    return text;
}

inline Bytes from_hex(std::string_view text) {
    Bytes bytes;
    // Two digits make a byte, so "0aff" gives 10 and 255, and a lone last digit is dropped.
    // std::stoi throws on a pair that does not begin with a number.
    for (; text.size() >= 2; text.remove_prefix(2)) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(0, 2)), nullptr, 16)));
    }
    return bytes;
}

/// For a std::array of bytes, or a type made of one.
template <typename Array>
Array array_from_hex(std::string_view text) {
    return Array{Byte_Reader(from_hex(text)).array<sizeof(Array)>()};
}

} // namespace com::zentravox::test
