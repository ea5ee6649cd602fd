#pragma once

#include <span>
#include <unordered_set>

#include "common/chanclients/ids.hpp"

namespace com::zentravox::server {

struct Server_Context;
struct VoiceRoutes;

/// Keeps the voice routes in step with the tree. Operations mark what they have changed; the outermost release of the
/// server lock publishes it all at once, so that voice never follows half an operation.
class Route_Updater {
public:
    explicit Route_Updater(Server_Context& server) : m_server(server) {}

    /// The client came, went or moved, or its mutes or its sound properties changed. This marks its channel too.
    void markVoiceRouteDirty(ClientID client) { m_clients.insert(client); }
    void markVoiceRoutesDirty(std::span<const ClientID> clients) { m_clients.insert(clients.begin(), clients.end()); }

    /// The channel came or went, or its clients, its parent or its subchannels changed.
    void markChannelVoiceRouteDirty(ChannelID channel) { m_channels.insert(channel); }
    void mark_channels_dirty(std::span<const ChannelID> channels) {
        m_channels.insert(channels.begin(), channels.end());
    }

    /// Costs nothing when nothing is marked.
    void updateVoiceRoutes();

private:
    void update_client(VoiceRoutes& routes, ClientID id);
    void update_channel(VoiceRoutes& routes, ChannelID id) const;

    Server_Context& m_server;
    std::unordered_set<ClientID> m_clients;
    std::unordered_set<ChannelID> m_channels;
};

} // namespace com::zentravox::server
