#pragma once

#include <string_view>

// Which links and images of a peer's message are fit to be shown.

namespace com::zentravox::client {

/// Whether the link starts with a host, and so lacks its scheme.
bool should_prepend_http(std::string_view link);

bool is_acceptable_image(std::string_view source);
bool is_acceptable_link(std::string_view target);

} // namespace com::zentravox::client
