#pragma once

#include <cerrno>
#include <string>
#include <system_error>

#include "common/errors/error.hpp"
#include "strings/platform.hpp"
#include "strings/string_ref.hpp"
#include "strings/utf8.hpp"

namespace com::zentravox {

/// A path in the encoding of the file system, or the reason why there is none.
struct Local_Path {
    explicit Local_Path(StringRef utf8) : text(strings::Platform::utf8_to_local_encoding(utf8, error)) {
        // Cut short at a NUL, the path would name another file.
        const bool has_nul = utf8.find('\0') != StringRef::npos;
        if (has_nul || (error && !strings::Utf8::is_valid_utf8_string(utf8))) {
            error = strings::Utf8_Error::INVALID_UTF8_STRING;
        }
    }

    Error conversion_failure() const {
        return error == strings::Utf8_Error_Condition::bad_input ? Error::invalid_file_name : Error::undefined_error;
    }

    std::error_code error;
    std::string text;
};

inline std::error_code last_system_error() {
    return {errno, std::system_category()};
}

/// Empty when the text cannot be converted.
inline std::string to_utf8(StringRef local) {
    std::error_code ignored;
    return strings::Platform::local_encoding_to_utf8(local, ignored);
}

} // namespace com::zentravox
