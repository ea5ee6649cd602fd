#include "client/connection/engine_notices.hpp"

namespace com::zentravox::client {
namespace {

constexpr std::uint32_t ticks_between_updates = 10;

} // namespace

Error Engine_Notices::processDummyConnectionLost(const ParameterParser& command) {
    auto lock = m_state.lock();
    // The end of the host's own stop is no lost connection. It says whether all that was asked for before went out.
    Error reason = Error::connection_lost;
    if (m_state.m_leaving) reason = command.existsParam("goodbye_acknowledged") ? Error::ok : Error::canceled;
    m_connector.statusDisconnectedConnectionGone(std::move(lock), reason);
    return Error::ok;
}

Error Engine_Notices::processDummyConnectFailed(const ParameterParser& command) {
    m_connector.statusDisconnectedConnectionGone(m_state.lock(), Error::from_code(command.getParamValueUInt("status")));
    return Error::ok;
}

Error Engine_Notices::processDummyNewIP(const ParameterParser&) {
    if (const auto link = m_state.m_pPacketHandler.connection()) {
        m_state.log.warning("Server changed IP, new IP: ", link->getRemoteIPAsString());
    }
    return Error::ok;
}

Error Engine_Notices::processDummyTimerEvent(const ParameterParser&) {
    if (++m_timerEventCount % ticks_between_updates == 0) m_own.updateSelfClient();
    return Error::ok;
}

} // namespace com::zentravox::client
