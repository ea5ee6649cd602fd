#pragma once

#include <cstdint>

#include "client/connection/connection_state.hpp"
#include "client/connection/connector.hpp"
#include "client/connection/own_client.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

/// The packet engine's own notices, which it dresses as commands. See `SCBody`.
class Engine_Notices {
public:
    Engine_Notices(Connection_State& state, Own_Client& own, Connector& connector)
        : m_state(state), m_own(own), m_connector(connector) {}

    Error processDummyConnectionLost(const ParameterParser& command);
    Error processDummyConnectFailed(const ParameterParser& command);
    Error processDummyNewIP(const ParameterParser& command);

    /// Every tenth tick sends the changes of the own client that the host has not flushed.
    Error processDummyTimerEvent(const ParameterParser& command);

private:
    Connection_State& m_state;
    Own_Client& m_own;
    Connector& m_connector;
    std::uint32_t m_timerEventCount = 0; ///< Only the timer touches it.
};

} // namespace com::zentravox::client
