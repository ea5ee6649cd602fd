#pragma once

#include "common/properties/variables.hpp"

// The two transfer quotas count mebibytes, but servers before protocol version 8 speak of them in bytes.

namespace com::zentravox::client {

/// For the server's properties as they come from a server of this version, and as they go to one.
Variables::Transform incoming_server_transform(int protocol_version);
Variables::Transform outgoing_server_transform(int protocol_version);

} // namespace com::zentravox::client
