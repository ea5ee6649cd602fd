#pragma once

#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace com::zentravox {

/// Appends the text of a value: integers (bytes too) and enumerators in decimal, whatever the locale; anything else
/// as a stream would write it.
template <class Value>
void append_text(std::string& text, const Value& value) {
    if constexpr (std::is_same_v<Value, const char*> || std::is_same_v<Value, char*>) {
        if (value) text += value;
    } else if constexpr (std::is_convertible_v<const Value&, std::string_view>) {
        text += std::string_view(value);
    } else if constexpr (std::is_same_v<Value, char>) {
        text += value;
    } else if constexpr (std::is_integral_v<Value>) {
        text += std::to_string(value);
    } else if constexpr (std::is_enum_v<Value>) {
        text += std::to_string(static_cast<std::underlying_type_t<Value>>(value));
    } else {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << value;
        text += stream.view();
    }
}

/// Builds a message from its pieces: `concat("client ", id, " left")`.
template <class... Values>
[[nodiscard]] std::string concat(const Values&... values) {
    std::string text;
    (append_text(text, values), ...);
    return text;
}

} // namespace com::zentravox
