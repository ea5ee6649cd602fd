#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace com::zentravox::http {

struct query_kv_t {
    std::string key;
    std::string value;

    bool operator==(const query_kv_t&) const = default;
};

/// The parts of a URL exactly as they are written, and the text utilities that go with URLs.
class UrlParser {
public:
    using Pair_Callback = std::function<void(std::string_view key, std::string_view value)>;

    /// What toChar() throws.
    static constexpr int not_a_hex_digit = 200;

    static UrlParser parseUrl(std::string url);

    /// Splits rawUrl into the other fields. Those that the text does not reach are left alone.
    void parse();

    /// Form encoding: a blank becomes "+", and all but letters, digits and "*-._" becomes "%XX".
    static std::string urlEncode(std::string_view text);
    /// The reverse of urlEncode(); empty if the text holds a bad escape.
    static std::string urlDecode(std::string_view text);

    /// Writes two upper-case hexadecimal digits.
    static void toHex(char* destination, char byte);
    /// Reads two hexadecimal digits.
    static char toChar(const char* digits);

    /// Appends the segments of an absolute path, and returns how many the vector then holds.
    static int parsePath(std::vector<std::string>* segments, std::string_view path);

    /// Hands over each pair of "a=1&b=2" and returns their number, or -1 for a blank text.
    /// @param strict  Skips a pair that lacks its key or its value, and not only one that lacks both.
    static int parseKeyValue(std::string_view text, const Pair_Callback& callback, bool strict = true);
    /// A later pair replaces an earlier one with the same key.
    static int parseKeyValueMap(std::unordered_map<std::string, std::string>* map, std::string_view text,
                                bool strict = true);
    static int parseKeyValueList(std::vector<query_kv_t>* list, std::string_view text, bool strict = true);

    std::string rawUrl;
    std::string scheme;
    std::string host;
    std::string port;
    std::string path; ///< With its leading "/".
    std::string query;
    std::string fragment;
};

} // namespace com::zentravox::http
