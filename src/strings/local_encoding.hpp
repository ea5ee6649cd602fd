#pragma once

#include <string>
#include <system_error>

#include "strings/string_ref.hpp"

/// What each platform provides for `Platform`.
namespace com::zentravox::strings::local_encoding {

enum class Direction { from_utf8, to_utf8 };

/// Sets `error` only on failure.
std::string convert(StringRef text, Direction direction, std::error_code& error);

} // namespace com::zentravox::strings::local_encoding
