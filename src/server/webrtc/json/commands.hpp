#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace com::zentravox::server::webrtc {

/// The text command that a browser's JSON message stands for; nothing unless that is an object with a "type".
std::optional<std::string> json_string_to_command(std::string_view message);

} // namespace com::zentravox::server::webrtc
