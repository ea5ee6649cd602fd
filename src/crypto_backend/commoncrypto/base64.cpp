#include "crypto_backend/base64.hpp"

#include "base/base64_digits.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

constexpr zentravox::Base64_Digits digits('+', '/');

std::string_view without_ending(std::string_view text) {
    for (const char ending : {'\0', '=', '='}) {
        if (text.ends_with(ending)) text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::size_t Base64::encode(const std::uint8_t* data, std::size_t length, char* out, std::size_t out_size) {
    const std::size_t size = encoded_size(data, length);
    if (out_size < size) throw std::invalid_argument("Error encoding data: Output buffer too small");
    std::string text = digits.encode({data, length});
    text.resize(size - 1, '=');
    std::copy_n(text.c_str(), size, out);
    return size;
}

std::size_t Base64::decoded_size(const char* /*text*/, std::size_t length) {
    return 3 * (length / 4) + (length & 1) + (length >> 1 & 1);
}

std::size_t Base64::decode(const char* text, std::size_t length, std::uint8_t* out, std::size_t out_size) {
    std::string characters(without_ending({text, length}));
    if (decoded_size(text, characters.size()) > out_size) {
        throw std::invalid_argument("Error decoding data: Output buffer too small");
    }
    if (characters.size() % 4 == 1) characters += 'A'; // A lone last digit is a byte, filled with zeros.
    const auto bytes = digits.decode(characters);
    if (!bytes) throw std::invalid_argument("Error decoding data: Invalid character");
    std::ranges::copy(*bytes, out);
    return bytes->size();
}

} // namespace com::zentravox3::voxnative_crypto
