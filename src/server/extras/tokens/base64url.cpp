#include "server/extras/tokens/base64url.hpp"

namespace com::zentravox::jwx {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint8_t invalid = 0xFF;

constexpr auto values = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::uint8_t value = 0; value < alphabet.size(); ++value) {
        table[static_cast<std::uint8_t>(alphabet[value])] = value;
    }
    return table;
}();

} // namespace

std::string base64url_encode(Byte_View bytes) {
    std::string text;
    unsigned bits = 0;
    int pending = 0;
    for (const std::uint8_t byte : bytes) {
        bits = bits << 8 | byte;
        for (pending += 8; pending >= 6; pending -= 6) text += alphabet[bits >> (pending - 6) & 63];
    }
    if (pending > 0) text += alphabet[bits << (6 - pending) & 63];
    return text;
}

std::optional<Bytes> base64url_decode(std::string_view text) {
    Bytes bytes;
    unsigned bits = 0;
    int pending = 0;
    for (const std::uint8_t character : bytes_of(text)) {
        if (values[character] == invalid) return std::nullopt;
        bits = bits << 6 | values[character];
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> pending));
        }
    }
    return bytes;
}

} // namespace com::zentravox::jwx
