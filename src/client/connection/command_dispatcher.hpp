#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "client/connection/channel_notifications.hpp"
#include "client/connection/client_moves.hpp"
#include "client/connection/client_notifications.hpp"
#include "client/connection/connection_figures.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/connector.hpp"
#include "client/connection/engine_notices.hpp"
#include "client/connection/login_handshake.hpp"
#include "client/connection/server_notifications.hpp"
#include "client/connection/transfer_notifications.hpp"
#include "client/connection/voice_receiver.hpp"

namespace com::zentravox::client {

/// Gives each command to its handler, with no lock held. A handler's error ends the connection with that error, since
/// the mirror can no longer be trusted; a command that is not known is only logged.
class Command_Dispatcher {
public:
    using Handlers = std::tuple<Login_Handshake&, Channel_Notifications&, Client_Moves&, Client_Notifications&,
                                Server_Notifications&, Transfer_Notifications&, Connection_Figures&, Voice_Receiver&,
                                Engine_Notices&>;

    Command_Dispatcher(Connection_State& state, Connector& connector, const Handlers& handlers)
        : m_state(state), m_connector(connector), m_handlers(handlers) {}

    void dispatch(const IncomingCommandPacket& packet);

private:
    /// The attempt that the packet belongs to; nothing while there is none.
    std::optional<std::uint64_t> admit(const IncomingCommandPacket& packet) const;
    Error run(const IncomingCommandPacket& packet);
    Error check_backlog() const;

    Connection_State& m_state;
    Connector& m_connector;
    const Handlers m_handlers;
};

} // namespace com::zentravox::client
