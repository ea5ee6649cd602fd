#pragma once

#include <optional>

#include "common/errors/error.hpp"
#include "common/properties/variables.hpp"

// The rules that the server adds to the tree's own, for what a request may say of a channel.

namespace com::zentravox::server {

Error check_new_channel(const Variables& request, bool from_client);
Error check_channel_edit(const Variables& channel, const Variables& request);

/// What `channel_codec_is_unencrypted` must be on this server, unless that is left to each channel.
std::optional<bool> forced_unencrypted(const Variables& server);

/// Cleans the texts of a request, and makes it obey the server's encryption mode.
void conform_request(const Variables& server, Variables& request);

} // namespace com::zentravox::server
