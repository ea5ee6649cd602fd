#pragma once

#include <chrono>
#include <string>

#include <zentravox/types.h>
#include <nlohmann/json.hpp>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"

// The JSON objects that event records are made of. An "id" says which one is meant, and "vars" how it stands.
namespace com::zentravox::event_objects {

using Json = nlohmann::json;

/// As "2026-01-31T12:00:00Z", with microseconds unless they are zero.
std::string timestamp(std::chrono::sys_time<std::chrono::microseconds> time);

/// @name "id" only
/// @{
Json named_server(const Variables& server);
Json named_client(const Client& client);
/// @}

/// @name "id" and "vars"; the latter is null if a property cannot be rendered
/// @{
Json described_server(const Variables& server);
Json described_channel(const Channel& channel);
Json described_client(const Client& client);
/// A client as it is between its connections: without a client ID, and with few properties.
Json described_account(const Client& client);
/// @}

Json client_identity(const Client& client);

/// The channel's "id", and the other connections of the client's identity that are in it.
Json place_of(const Client& client, const Channel& channel);

Json reason(ReasonID reason, const std::string& message);

} // namespace com::zentravox::event_objects
