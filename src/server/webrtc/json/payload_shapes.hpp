#pragma once

#include <string_view>

#include "server/webrtc/json/property_object.hpp"

namespace com::zentravox::server::webrtc {

/// Gives the collected parameters of a notification the shape in which web clients expect that notification.
/// Parameters that do not fit the shape are left as they were collected.
void post_process_params(std::string_view command, Json& payload);

} // namespace com::zentravox::server::webrtc
