// Any bytes as a chat message.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/text/string_helper.hpp"

namespace com::zentravox {
namespace {

constexpr unsigned all_tags = ~0u;

void require(bool holds) {
    if (!holds) std::abort();
}

/// With every element refused, the tree gives the text back, but for its line breaks.
void check_that_nothing_is_lost(StringRef text) {
    const auto only_runs = [](void*, const char* tag, const char*, int, const char*, int) -> int { return *tag == 0; };
    const auto flat = [](StringRef html) {
        return StringHelper::stringReplace("<br/>", "", StringHelper::removeChar(std::string(html), '\n'));
    };
    require(flat(StringHelper::bbCodeToHtml_v2(text, all_tags, only_runs, nullptr, nullptr, nullptr)) == flat(text));
}

/// Each angle bracket of the result is ours, and so must open and close a tag whose quotes are in pairs.
void check_that_no_attribute_is_left(StringRef text) {
    const std::string html = StringHelper::extendedBBCodeToHtml(text);
    for (std::size_t open = html.find('<'); open != html.npos; open = html.find('<', open + 1)) {
        const std::size_t close = html.find('>', open);
        require(close != html.npos);
        const auto quotes = std::ranges::count(StringRef(html).substr(open, close - open), '"');
        require(quotes == 0 || quotes == 2);
    }
}

} // namespace
} // namespace com::zentravox

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // HTML passes through unescaped, and would be mistaken for the converter's own.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::erase_if(text, [](char character) { return character == '<' || character == '>'; });
    com::zentravox::check_that_nothing_is_lost(text);
    com::zentravox::check_that_no_attribute_is_left(text);
    return 0;
}
