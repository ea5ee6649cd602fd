#pragma once

#include <set>
#include <string>

#include "common/chanclients/chan_clients.hpp"
#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/virtual_server_base.hpp"

namespace com::zentravox::test {

/// What a client knows of the server, from its notifications alone. It is stricter than a real client: a notification
/// that does not fit what it knows is a fault.
class Mirror {
public:
    void apply(const std::string& notification);

    /// The first fault, or else the first difference to what the client should see. Empty if there is neither.
    std::string disagreement(const server::VirtualServerBase& server) const;

private:
    using Step = Error (Mirror::*)(const ParameterParser& command, const ParameterParser& set);

    Error logged_in(const ParameterParser& command, const ParameterParser& set);
    Error channel_listed(const ParameterParser& command, const ParameterParser& set);
    Error channel_edited(const ParameterParser& command, const ParameterParser& set);
    Error channel_moved(const ParameterParser& command, const ParameterParser& set);
    Error channel_deleted(const ParameterParser& command, const ParameterParser& set);
    Error subscribed(const ParameterParser& command, const ParameterParser& set);
    Error unsubscribed(const ParameterParser& command, const ParameterParser& set);
    Error client_entered(const ParameterParser& command, const ParameterParser& set);
    Error client_moved(const ParameterParser& command, const ParameterParser& set);
    Error client_left(const ParameterParser& command, const ParameterParser& set);
    Error client_updated(const ParameterParser& command, const ParameterParser& set);

    bool is_in(ClientID client, ChannelID channel) const;

    ChanClients m_tree{0};
    ClientID m_self = 0;
    std::set<ChannelID> m_subscribed;
    std::string m_fault;
};

} // namespace com::zentravox::test
