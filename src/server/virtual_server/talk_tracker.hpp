#pragma once

#include <cstdint>
#include <unordered_map>

#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// Turns the voice that was routed into each client's `client_flag_talking` and idle time. The host's talk events do
/// not come from here, but from its decoders. Times are milliseconds of the steady clock.
class Talk_Tracker {
public:
    explicit Talk_Tracker(Server_Context& server) : m_server(server) {}

    /// Answers false, having done nothing, if the last tick was too recent.
    bool tick(std::uint64_t now);

private:
    void note_voice();
    void setClientTalking(bool talking, ClientID client);
    void note_activity(ClientID client, std::uint64_t time);

    Server_Context& m_server;
    std::uint64_t m_last_tick = 0;
    std::uint64_t m_last_refresh = 0;
    std::unordered_map<ClientID, std::uint64_t> m_talking; ///< With the time of the latest voice.
};

} // namespace com::zentravox::server
