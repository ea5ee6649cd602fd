#pragma once

#include <string_view>

namespace com::zentravox {

/// A view of text that somebody else owns. It need not be zero-terminated.
using StringRef = std::string_view;

} // namespace com::zentravox
