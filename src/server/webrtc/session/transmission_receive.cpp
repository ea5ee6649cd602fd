/*
 * Carries what a virtual server sends to its web clients over to their sessions. Packets are
 * sorted by their dynamic type: commands are rendered to text and leave on the data channel, while
 * voice goes to the session's own voice path. A session is found by client ID in the table of this
 * class, or by endpoint through the owning server for a client that has no ID yet. A client
 * without a session is passed over in silence, or answered with an empty result.
 */
#include "server/webrtc/session/transmission_receive.hpp"

#include <utility>

#include "common/errors/error.hpp"
#include "common/packet/outgoing_command.hpp"
#include "log/log.hpp"
#include "log/log_throttle.hpp"
#include "server/webrtc/json/notifications.hpp"
#include "server/webrtc/session/full_session.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

// A command that renders to nothing sends nothing. An exception is caught here and not passed on,
// so that a final packet still ends the session even when its text could not be rendered or sent.
void send_command(Full_Session& session, const OutgoingResendingPacket& command) {
    try {
        if (const auto message = render_notification(text_of(command.payload()))) session.sendText(*message);
    } catch (const std::exception& failure) {
        static Log_Throttle throttle(std::chrono::seconds(1)); // Any client can send a text that is not UTF-8.
        if (throttle.allow(Clock::steady())) logger.warning("packetSend - ", failure.what());
    }
    // This must follow `sendText`, since a finishing session sends nothing new; what was sent
    // before is still delivered while it lingers.
    if (command.isFinalPacket()) session.finish();
}

} // namespace

void Transmission_Receive::packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t) {
    const ClientID client = packet->getClientID();
    // ID 0 means that the client has none yet, so the peer's address is the key.
    const auto session = client != 0 ? findSessionByClient(client) : m_owner.findFullSession(packet->getPeerAddr());
    if (!session) return;

    if (const auto* command = dynamic_cast<const OutgoingResendingPacket*>(packet.get()))
        return send_command(*session, *command);
    const auto* voice = dynamic_cast<const OutgoingVoicePacket*>(packet.get());
    if (voice && voice->getType() == Packet_Type::VOICE) return session->sendVoice(*voice);
    logger.error("unexpected packet type");
}

void Transmission_Receive::relay_voice(const OutgoingVoicePacket& packet, std::span<const std::uint16_t> receivers,
                                       std::uint64_t) {
    if (packet.getType() != Packet_Type::VOICE) return;
    // A receiver without a session here is skipped, and the others still get the packet.
    for (const ClientID receiver : receivers) {
        if (const auto session = findSessionByClient(receiver)) session->sendVoice(packet);
    }
}

void Transmission_Receive::onRemoveConnection_clid(std::uint16_t client) {
    if (const auto session = findSessionByClient(client)) session->finish();
}

Client_Addresses Transmission_Receive::get_client_src_dst_ip(std::uint64_t server_id, std::uint16_t client) {
    // The ID of another virtual server yields empty addresses, as an unknown client does.
    const auto session = server_id == m_owner.server_id() ? m_owner.findFullSessionByClient(client) : nullptr;
    return session ? Client_Addresses{session->route().peer, m_owner.local_endpoint()} : Client_Addresses();
}

std::uint64_t Transmission_Receive::getServerID(int) {
    return m_owner.server_id();
}

std::uint16_t Transmission_Receive::getClientID(int client_socket_id) {
    const auto client = static_cast<ClientID>(client_socket_id);
    // The range check looks at the original number, not the narrowed one: 65537 narrows to 1, and
    // would otherwise pass for client 1.
    if (std::in_range<ClientID>(client_socket_id) && findSessionByClient(client)) return client;
    logger.error("getClientID called with an invalid clientSocketID:", client_socket_id);
    return 0;
}

void Transmission_Receive::inPacket(IncomingPacket) {
    logger.critical(Error::not_implemented.message());
}

void Transmission_Receive::setClientID(std::uint16_t, int) {
    logger.critical(Error::not_implemented.message());
}

std::optional<std::string> Transmission_Receive::session_identity(const ZV_Endpoint_Both& endpoint) {
    const auto session = m_owner.findFullSession(endpoint);
    return session ? std::optional(session->unique_identifier()) : std::nullopt;
}

// False both when no session has this endpoint and when the session refuses the ID.
bool Transmission_Receive::bindClient(const ZV_Endpoint_Both& endpoint, ClientID client) {
    const auto session = m_owner.findFullSession(endpoint);
    return session && session->bindClient(client);
}

void Transmission_Receive::sendStreamAliases(ClientID client, std::span<const Stream_Alias> talkers) {
    if (const auto session = findSessionByClient(client)) session->sendStreamAliasReports(talkers);
}

} // namespace com::zentravox::server::webrtc
