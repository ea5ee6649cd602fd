/*
 * Split and trim answer views into the caller's characters, which must outlive them, while join
 * copies its parts into a new string.
 */
#include "strings/utils.hpp"

#include <algorithm>

namespace com::zentravox::strings {

std::vector<StringRef> Utils::split_ref(StringRef text, char separator, SplitOptions options) {
    std::vector<StringRef> parts;
    if (text.empty()) return parts;
    // `start` may equal the size, so that a separator at the end still yields a last, empty part:
    // "a," gives "a" from 0, then "" from 2.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start || options != SplitOptions::skip_empty) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Utils::join(const std::vector<StringRef>& parts, StringRef separator) {
    std::size_t length = 0;
    // Counts one separator more than is written, which only makes the reservation slightly larger
    // than needed.
    for (const StringRef part : parts) length += part.size() + separator.size();
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

StringRef Utils::trim_ref(StringRef text, TrimOptions options, StringRef characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == StringRef::npos) return {};
    const std::size_t end = text.find_last_not_of(characters) + 1;
    switch (options) {
        case TrimOptions::both: return text.substr(first, end - first);
        case TrimOptions::end: return text.substr(0, end);
        case TrimOptions::start: return text.substr(first);
    }
    return text;
}

} // namespace com::zentravox::strings
