/*
 * Holds what the parts of one connection handler share, and passes changes of status on to the
 * host. It also passes the end of a voice on to the decoders, which exist only while a playback
 * device is registered; without one those calls do nothing.
 */
#include "client/connection/connection_state.hpp"

#include "client/net/udp_client.hpp"

namespace com::zentravox::client {

Connection_State::Connection_State(std::uint64_t handler_id, const Connection_Services& lent, SCBody& sink,
                                   audio::I_Connection_Audio& face)
    : m_serverConnectionHandlerID(handler_id),
      services(lent),
      log{"SCHandler", handler_id},
      events(handler_id, lent.host, lent.callback_thread),
      audio_face(face),
      m_pPacketHandler(lent.transport, sink, handler_id, lent.clock) {}

void Connection_State::enter(ConnectStatus status, Error reason) {
    m_connectStatus = status;
    report_status(reason);
}

void Connection_State::report_status(Error reason) const {
    constexpr auto callback = &ClientUIFunctions::onConnectStatusChangeEvent;
    // The status is atomic and may change meanwhile, so one copy serves both the choice below and
    // the event.
    const ConnectStatus status = m_connectStatus;
    // The host must hear of the end of a connection, so this event goes by the way that cannot
    // fail.
    if (status == STATUS_DISCONNECTED) return events.post_without_fail(callback, status, reason.code());
    events.post(callback, status, reason.code());
}

void Connection_State::end_transmission(ClientID client_id, bool also_whisper) const {
    if (!m_pDecodeManager) return;
    m_pDecodeManager->notifyAboutEndOfClientTransmission(m_serverConnectionHandlerID, client_id, also_whisper);
}

void Connection_State::end_all_transmissions() const {
    if (m_pDecodeManager) m_pDecodeManager->notifyAboutEndOfAllTransmission(m_serverConnectionHandlerID);
}

audio::Playback_Base* Connection_State::playback() const {
    const auto locked = lock();
    return m_pPlayBack;
}

} // namespace com::zentravox::client
