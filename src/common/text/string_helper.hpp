#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bbcode/transform.hpp"
#include "common/errors/error.hpp"
#include "strings/string_ref.hpp"

namespace com::zentravox {

/// The small text jobs of both libraries. Any thread may call any of them.
class StringHelper {
public:
    struct Host_And_Port {
        bool valid = false;
        std::string host;
        std::uint16_t port = 0;
    };

    static constexpr StringRef whitespaces = " \t\f\v\n\r";
    static constexpr StringRef log_channel = "StringHelp";

    // Plain text (text.cpp)

    static std::string quotestring(StringRef text);
    static std::string doublequotestring(StringRef text);
    static std::string padleft(StringRef text, char fill, std::size_t width);
    static std::string padright(StringRef text, char fill, std::size_t width);

    /// A string gives a string; a view gives a view into the same text, null when nothing remains.
    static std::string trim(const std::string& text, StringRef characters = whitespaces);
    static StringRef trim(StringRef text, StringRef characters = whitespaces);
    static std::string trimleft(StringRef text, StringRef characters = whitespaces);
    static std::string trimright(StringRef text, StringRef characters = whitespaces);

    static std::string removeChar(std::string text, char character);
    /// Byte by byte, in the process's locale.
    static std::string convertToLower(std::string text);
    static std::string convertToUpper(std::string text);

    /// What has been put in is not searched again. An empty pattern changes nothing.
    static std::string stringReplace(StringRef pattern, StringRef replacement, StringRef text);
    static std::wstring stringReplace(std::wstring_view pattern, std::wstring_view replacement, std::wstring_view text);

    /// Keeps empty parts, though an empty text has none. `trimChars` must not hold the delimiter.
    static std::vector<std::string> split(StringRef text, char delimiter, StringRef trimChars = {});
    static std::string merge(const std::vector<std::string>& parts, StringRef separator);

    /// The 123 of "1.0.0 [Build: 123]" or "1.0.0 [Build: 123M]"; 0 when there is none.
    static std::uint64_t extractBuildNumber(StringRef version);

    /// Splits "host:port" or "[IPv6 address]:port". The port must be from 1 to 65535.
    static Host_And_Port string_to_host_ip_port(StringRef text);

    // SQL text (sql.cpp)

    /// Doubles every apostrophe.
    static std::string convertstring(StringRef text);
    static std::string unconvertstring(StringRef text);
    /// Answers the text itself if it holds no doubled apostrophe, else a view of the buffer, which must be as long.
    static StringRef unconvertstring(StringRef text, char* buffer);

    /// The statement at `position`, which moves on to the next one or to `npos`. For the program's own scripts only:
    /// an unclosed literal ends the process.
    static std::string getNextSQLCommand(StringRef script, std::size_t& position);

    // Unicode filters (unicode_filters.cpp). They refuse overlong forms.

    /// Falls back on the first `count` bytes when the text is not UTF-8.
    static std::string getFirstNCharacters(StringRef text, std::size_t count);

    /// Removes control characters, direction marks and what lies beyond the Basic Multilingual Plane except emoji.
    /// With `emojiOnly`, those emoji are instead the only thing beyond ASCII that is removed.
    /// @return `invalid_parameter` at the first bad sequence, with the removals before it done.
    static Error filterOutEvilCharacters(std::string& text, bool removeLineBreaks, bool removeTabs, bool emojiOnly);

    /// Cuts blanks, tabs and invisible characters, but not line breaks, from both ends.
    /// @return `invalid_parameter` at the first bad sequence, with only the start cut.
    static Error unicodeEnabledStripWhiteSpaceLeftAndRight(std::string& text);

    // For people to read (formatting.cpp)

    /// Such as "1a 2d 03:04:05.006".
    static std::string getHumanReadableMilliSec(std::uint64_t milliseconds, bool withMilliseconds);
    /// Such as "1.50 KiB" or "1.50 k".
    static std::string getBigNumAsHumanReadableString(std::uint64_t value, bool base1024);
    static std::string getProbabilityAsHumanReadableString(double probability);
    /// The local time, always as "YYYY-MM-DD HH:MM:SS.ffffff".
    static std::string getFileLoggingTimestampString();
    /// Empty for 0.
    static std::string convertToBinaryRepresentation(std::uint64_t value);
    static std::string printMemoryInHex(std::span<const std::uint8_t> data);
    /// The bytes must be whole 16-bit samples.
    static std::string printSoundData(std::span<const std::uint8_t> data);
    /// Ends a text that is too long with "...".
    static std::string printStringUntilMaxLength(StringRef text, int max);

    // BBCode to HTML (html.cpp). The text is NOT HTML-escaped: a caller that shows the result escapes it first.
    // Only a double quote inside an attribute value becomes "&quot;".

    /// Converts b, i, u, s, sup, sub, color, url and img.
    static std::string bbCodeToHtml(StringRef text);
    /// Also converts sizes, alignment, rules, lists and tables.
    static std::string extendedBBCodeToHtml(StringRef text);
    /// Converts the tags whose bits are in the mask, with the host's filters.
    static std::string bbCodeToHtml_v2(StringRef text, unsigned mask, bbcode::Tag_Filter tagFilter, void* tagFilterUser,
                                       bbcode::Value_Filter valueFilter, void* valueFilterUser);
};

} // namespace com::zentravox
