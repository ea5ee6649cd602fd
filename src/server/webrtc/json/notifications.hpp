#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace com::zentravox::server::webrtc {

/// The JSON message that stands for a command of the server; nothing for an error reply without its code or text.
/// Throws std::exception for a text that is not UTF-8.
std::optional<std::string> render_notification(std::string_view command);

} // namespace com::zentravox::server::webrtc
