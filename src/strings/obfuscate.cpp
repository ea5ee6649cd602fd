#include "strings/obfuscate.hpp"

namespace com::zentravox::strings::obfuscate {

std::string v2(const unsigned char* data, std::size_t distance) {
    constexpr std::size_t key_size = 32;
    constexpr std::size_t longest_text = 256;
    const unsigned char* const key = data - distance;

    std::string text;
    for (std::size_t i = 0; i < longest_text; ++i) {
        const auto character = static_cast<char>(data[i] ^ distance ^ key[i % key_size]);
        if (character == '\0') break;
        text += character;
    }
    return text;
}

} // namespace com::zentravox::strings::obfuscate
