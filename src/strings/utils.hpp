#pragma once

#include <string>
#include <vector>

#include "strings/string_ref.hpp"

namespace com::zentravox::strings {

enum class SplitOptions { keep_empty = 0, skip_empty = 1 };
enum class TrimOptions { both = 0, end = 1, start = 2 };

/// Splitting, joining and trimming.
class Utils {
public:
    /// Views of the parts between the separators. An empty text has no parts.
    static std::vector<StringRef> split_ref(StringRef text, char separator,
                                            SplitOptions options = SplitOptions::keep_empty);

    static std::string join(const std::vector<StringRef>& parts, StringRef separator);
    static std::string join(const std::vector<StringRef>& parts, char separator) {
        return join(parts, StringRef(&separator, 1));
    }

    static std::vector<std::string> convert(const std::vector<StringRef>& parts) {
        return {parts.begin(), parts.end()};
    }
    static std::vector<StringRef> convert(const std::vector<std::string>& parts) {
        return {parts.begin(), parts.end()};
    }

    /// Cuts all of `characters` from the chosen ends. When nothing remains, the view is null.
    static StringRef trim_ref(StringRef text, TrimOptions options, StringRef characters);
    static std::string trim(StringRef text, TrimOptions options, StringRef characters) {
        return std::string(trim_ref(text, options, characters));
    }
};

} // namespace com::zentravox::strings
