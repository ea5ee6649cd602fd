#pragma once

#include <memory>

#include "common/chanclients/ids.hpp"
#include "common/net/transmission_receive_base.hpp"
#include "server/webrtc/session/session_table.hpp"

namespace com::zentravox::server::webrtc {

class Full_Session;
class Server;

/// How a virtual server reaches the web clients of one socket: its commands become JSON, and its voice RTP.
class Transmission_Receive final : public TransmissionReceiveBase {
public:
    explicit Transmission_Receive(Server& owner) : m_owner(owner) {}

    void addSessionByClient(const std::shared_ptr<Full_Session>& session, ClientID client) {
        m_sessions.add(client, session);
    }
    void removeSessionByClient(ClientID client, const Full_Session& session) { m_sessions.remove(client, session); }
    std::shared_ptr<Full_Session> findSessionByClient(ClientID client) const { return m_sessions.find(client); }

    void packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t server_id) override;
    void relay_voice(const OutgoingVoicePacket& packet, std::span<const std::uint16_t> receivers,
                     std::uint64_t server_id) override;

    /// Closes the client's session, which could otherwise speak for whoever gets the ID next.
    void onRemoveConnection_clid(std::uint16_t client) override;

    Client_Addresses get_client_src_dst_ip(std::uint64_t server_id, std::uint16_t client) override;
    std::uint64_t getServerID(int socket_id) override;
    std::uint16_t getClientID(int client_socket_id) override;

    /// These have no meaning here, and are critical.
    void inPacket(IncomingPacket packet) override;
    void setClientID(std::uint16_t client, int socket_id) override;

    std::optional<std::string> session_identity(const ZV_Endpoint_Both& endpoint) override;
    bool bindClient(const ZV_Endpoint_Both& endpoint, ClientID client) override;
    void sendStreamAliases(ClientID client, std::span<const Stream_Alias> talkers) override;

private:
    Server& m_owner;
    Session_Table<ClientID, Full_Session> m_sessions;
};

} // namespace com::zentravox::server::webrtc
