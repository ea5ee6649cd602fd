#include "strings/platform.hpp"

#include <algorithm>

#include "strings/local_encoding.hpp"

namespace com::zentravox::strings {
namespace {

std::string convert_text(StringRef text, local_encoding::Direction direction, std::error_code& error) {
    error.clear();
    text = text.substr(0, text.find('\0'));
    const bool is_ascii = std::ranges::all_of(text, [](unsigned char byte) { return byte < 0x80; });
    return is_ascii ? std::string(text) : local_encoding::convert(text, direction, error);
}

} // namespace

std::string Platform::utf8_to_local_encoding(StringRef utf8, std::error_code& error) {
    return convert_text(utf8, local_encoding::Direction::from_utf8, error);
}

std::string Platform::local_encoding_to_utf8(StringRef local, std::error_code& error) {
    return convert_text(local, local_encoding::Direction::to_utf8, error);
}

std::unique_ptr<char[]> Platform::utf8_to_local_encoding_oschar(StringRef utf8, std::error_code& error) {
    const std::string local = utf8_to_local_encoding(utf8, error);
    if (error) return nullptr;
    auto array = std::make_unique<char[]>(local.size() + 1);
    local.copy(array.get(), local.size());
    return array;
}

} // namespace com::zentravox::strings
