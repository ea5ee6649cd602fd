#include "strings/local_encoding.hpp"

namespace com::zentravox::strings::local_encoding {

/// For platforms whose local encoding is always UTF-8.
std::string convert(StringRef text, Direction, std::error_code&) {
    return std::string(text);
}

} // namespace com::zentravox::strings::local_encoding
