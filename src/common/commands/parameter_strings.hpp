#pragma once

#include <string>

#include "strings/string_ref.hpp"

namespace com::zentravox {

/// The escaping of command values, which keeps blanks, bars, slashes and line breaks out of them.
class ParameterStrings {
public:
    static std::string escapeString(StringRef text);
    static void append_escaped(std::string& out, StringRef text);

    /// These answer the text itself when it needs no escaping, and else the buffer with the escaped text appended.
    static const std::string& escapeString(const std::string& text, std::string& buffer);
    static StringRef escapeStringRef(StringRef text, std::string& buffer);

    /// A backslash at the end is dropped, and one before a byte beyond ASCII is dropped with that byte.
    static std::string unEscapeString(StringRef text);

    /// Removes the first element from a path of escaped names joined by '/', and answers it unescaped.
    static std::string getPathElement(std::string& path);
};

} // namespace com::zentravox
