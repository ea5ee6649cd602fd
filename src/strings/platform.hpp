#pragma once

#include <memory>
#include <string>
#include <system_error>

#include "strings/string_ref.hpp"

namespace com::zentravox::strings {

/// Conversions between UTF-8 and the encoding of file names and the console. Each stops at the first NUL, sets
/// `error` to its outcome and gives nothing on failure.
class Platform {
public:
    static std::string utf8_to_local_encoding(StringRef utf8, std::error_code& error);
    static std::string local_encoding_to_utf8(StringRef local, std::error_code& error);

    /// The local form as a zero-terminated array.
    static std::unique_ptr<char[]> utf8_to_local_encoding_oschar(StringRef utf8, std::error_code& error);
};

} // namespace com::zentravox::strings
