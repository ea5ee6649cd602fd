#include "common/net/packet_handler_base.hpp"

#include <algorithm>
#include <cstring>

#include "common/commands/parameter_builder.hpp"

namespace com::zentravox {

namespace {

ZV_Endpoint_Both endpoint_of(const Packet_Info& local) {
    if (local.is_v4) {
        sockaddr_in address{.sin_family = AF_INET};
        std::memcpy(&address.sin_addr, local.address.data(), sizeof address.sin_addr);
        return {ZV_Endpoint_Both::VT_UDP, reinterpret_cast<const sockaddr*>(&address), sizeof address};
    }
    sockaddr_in6 address{.sin6_family = AF_INET6};
    std::ranges::copy(local.address, address.sin6_addr.s6_addr);
    return {ZV_Endpoint_Both::VT_UDP, reinterpret_cast<const sockaddr*>(&address), sizeof address};
}

} // namespace

PacketHandler_Base::PacketHandler_Base(Role role, Transmission& transmission, SCBody& sink, std::uint64_t server_id,
                                       const Clock& clock)
    : PeriodicTimedTimer(tick_period, concat("PacketHandler: ", server_id)),
      m_role(role),
      m_clock(clock),
      m_ServerID(server_id),
      m_log{"PktHandler", server_id},
      m_transmission(transmission),
      m_sink(sink),
      m_statistics(role, {}, clock) {}

std::shared_ptr<Connection> PacketHandler_Base::getAcceptedConnectionSoftly(std::uint16_t client_id) const {
    return m_AcceptedConnection.find(client_id);
}

Client_Addresses PacketHandler_Base::get_client_src_dst_ip(std::uint64_t server_id, std::uint16_t client_id) {
    const auto connection = server_id == m_ServerID ? getAcceptedConnectionSoftly(client_id) : nullptr;
    if (!connection) return {};
    const Packet_Origin route = connection->route();
    return {route.peer, route.local ? endpoint_of(*route.local) : ZV_Endpoint_Both()};
}

Error PacketHandler_Base::updateRemoteConnectionInfo(std::uint16_t client_id, const ParameterParser& report) {
    const auto connection = client_id != 0 ? getConnectionSoftly(client_id, {}) : nullptr;
    return connection ? connection->setRemoteConnectionInfo(report) : Error::invalid_client_id;
}

Error PacketHandler_Base::getRemoteConnectionInfoPropsString(std::uint16_t client_id, int mask, bool& outdated,
                                                             std::string& text) const {
    const auto connection = getAcceptedConnectionSoftly(client_id);
    if (!connection) return Error::invalid_client_id;
    outdated = !connection->isRemoteConnectionInfoValid();
    text = connection->getRemoteConnectionInfo().buildString(mask, true);
    return Error::ok;
}

template <class... Parameters, class... Arguments>
bool PacketHandler_Base::forward_to(const ZV_Endpoint_Both& peer, bool (Connection::*operation)(Parameters...),
                                    Arguments... arguments) {
    const auto connection = getConnectionSoftly(0, peer);
    return connection && ((*connection).*operation)(arguments...);
}

bool PacketHandler_Base::setIV(const ZV_Endpoint_Both& peer, Byte_View bytes, std::size_t offset) {
    return forward_to(peer, &Connection::setIV, bytes, offset);
}

bool PacketHandler_Base::setIVFirst(const ZV_Endpoint_Both& peer, std::string_view text) {
    return forward_to(peer, &Connection::set_iv_first, text);
}

bool PacketHandler_Base::setIVSecond(const ZV_Endpoint_Both& peer, std::string_view text) {
    return forward_to(peer, &Connection::set_iv_second, text);
}

bool PacketHandler_Base::set_encryption_type(const ZV_Endpoint_Both& peer, Shared_Secret_Type type) {
    return forward_to(peer, &Connection::set_encryption_type, type);
}

bool PacketHandler_Base::setSharedSecretData(const ZV_Endpoint_Both& peer, Byte_View secret,
                                             std::string_view peer_key) {
    return forward_to(peer, &Connection::setSharedSecretData, secret, peer_key);
}

bool PacketHandler_Base::setSharedSecretData_ed25519(const ZV_Endpoint_Both& peer, Byte_View secret,
                                                     std::string_view peer_key) {
    return forward_to(peer, &Connection::setSharedSecretData_ed25519, secret, peer_key);
}

bool PacketHandler_Base::setSharedSecretData_x25519_alpha(const ZV_Endpoint_Both& peer, Byte_View secret,
                                                          std::string_view peer_key) {
    return forward_to(peer, &Connection::setSharedSecretData_x25519_alpha, secret, peer_key);
}

void PacketHandler_Base::clearAckWaiters(const ZV_Endpoint_Both& peer) {
    if (const auto connection = getConnectionSoftly(0, peer)) connection->removeAckWaiters();
}

std::string PacketHandler_Base::getPrintable() const {
    std::string text = "--PacketHandler Connections--";
    for (const auto& connection : m_AcceptedConnection.select([](std::uint16_t) { return true; })) {
        text += connection->getPrintable() + '\n';
    }
    return text;
}

void PacketHandler_Base::report(const Connection& connection, std::string_view notice) {
    const Packet_Origin route = connection.route();
    IncomingQueryPacket packet(m_role, notice, route.socket_id, route.peer, connection.getClientID());
    packet.mark_internal();
    deliver(connection, std::move(packet));
}

void PacketHandler_Base::report_connect_failed(const Connection& connection, Error status) {
    report(connection, ParameterBuilder("dummy_connectfailed").add("status", status.code()).getResult());
}

void PacketHandler_Base::report_connection_lost(const Connection& connection, bool goodbye_acknowledged) {
    ParameterBuilder notice("dummy_connectionlost");
    notice.add("immediate", true);
    // A client tells its host whether the end of its own stop left anything unsent.
    if (m_role == Role::client && goodbye_acknowledged) notice.add("goodbye_acknowledged", true);
    report(connection, notice.getResult());
}

void PacketHandler_Base::handleConnectionStaleness(const Connection& connection) {
    report_connect_failed(connection, Error::failed_connection_initialization);
}

} // namespace com::zentravox
