#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "client/connection/connection_state.hpp"
#include "client/connection/property_access.hpp"
#include "client/connection/voice_receiver.hpp"

namespace com::zentravox::client {

/// Answers the host's questions about the server, its channels and the clients in view. Every answer is a copy.
class Mirror_Queries {
public:
    Mirror_Queries(Connection_State& state, const Voice_Receiver& voices) : m_state(state), m_voices(voices) {}

    /// Whether a client talks or is muted is known here and not to the server, and is answered for any ID.
    Error client_property(ClientID id, std::size_t index, auto& value) const {
        const auto lock = m_state.lock();
        if (m_state.m_pChanClients && (index == CLIENT_FLAG_TALKING || index == CLIENT_IS_MUTED)) {
            assign_flag(value, index == CLIENT_IS_MUTED ? m_voices.is_muted(id) : m_voices.is_talking(id));
            return Error::ok;
        }
        return with_client(id, [&](const Client& client) { return read_property(client, index, value); });
    }

    Error channel_property(ChannelID id, std::size_t index, auto& value) const {
        return with_channel(id, [&](const Channel& channel) { return read_property(channel, index, value); });
    }

    Error server_property(std::size_t index, auto& value) const {
        const auto lock = m_state.lock();
        if (!m_state.is_logged_in()) return Error::not_connected;
        return read_property(m_state.m_pcurServerVariables, index, value);
    }

    Error getClientIDList(FastCountList<ClientID>& list) const;
    Error getChannelOfClient(ClientID id, ChannelID& channel) const;

    /// Allows one request for each client in each second of the calendar, and notes it.
    Error mayRequestClientVariables(ClientID id);

    Error getChannelIDList(std::vector<ChannelID>& list) const;
    Error getChannelClientIDList(ChannelID id, FastCountList<ClientID>& list) const;
    Error getParentChannelOfChannel(ChannelID id, ChannelID& parent) const;

    /// Gives 0, and no error, for a path that leads nowhere.
    Error getChannelIDfromPath(const std::string& path, ChannelID& channel) const;

    /// Known only while the channel and all below it are subscribed.
    Error getChannelEmptySecs(ChannelID id, int& seconds) const;

private:
    static void assign_flag(std::string& value, bool flag) { value = flag ? "1" : "0"; }
    static void assign_flag(std::integral auto& value, bool flag) { value = flag; }

    Error with_tree(auto read) const {
        const auto lock = m_state.lock();
        return m_state.m_pChanClients ? read(*m_state.m_pChanClients) : Error::not_connected;
    }

    Error with_client(ClientID id, auto read) const {
        return with_tree([&](const ChanClients& tree) {
            Client* client = tree.getClient(id);
            return client ? read(*client) : Error::invalid_client_id;
        });
    }

    Error with_channel(ChannelID id, auto read) const {
        return with_tree([&](const ChanClients& tree) {
            const Channel* channel = tree.getChannel(id);
            return channel ? read(*channel) : Error::invalid_channel_id;
        });
    }

    Connection_State& m_state;
    const Voice_Receiver& m_voices;
};

} // namespace com::zentravox::client
