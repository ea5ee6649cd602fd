#include <zentravox/properties.h>

#include "common/net/connection.hpp"

namespace com::zentravox {

void Connection::sentPacket(Packet_Type type, std::uint64_t bytes, std::uint64_t packets) {
    const Lock lock(m_mutex);
    m_statistics.count_sent(type, bytes, packets);
}

void Connection::receivedMultiplePackets(Packet_Type type, std::uint64_t bytes, std::uint64_t packets) {
    const Lock lock(m_mutex);
    m_statistics.count_received(type, bytes, packets);
}

void Connection::updateBandwidthCaculation(std::uint64_t now) {
    const Lock lock(m_mutex);
    m_statistics.sample_bandwidth(now);
}

Traffic_Counters Connection::counters(Traffic_Category category) const {
    const Lock lock(m_mutex);
    return m_statistics.counters(category);
}

Bandwidth Connection::getBandwidthLastSecond(Traffic_Category category) const {
    const Lock lock(m_mutex);
    return m_statistics.bandwidth(category, Traffic_Statistics::last_second);
}

Bandwidth Connection::getBandwidthLastMinute(Traffic_Category category) const {
    const Lock lock(m_mutex);
    return m_statistics.bandwidth(category, Traffic_Statistics::last_minute);
}

Error Connection::getPacketloss(Traffic_Category category, float& loss) const {
    float remote = 0;
    if (auto error = getOneWayPacketloss(category, false, remote)) return error;
    const float own = own_packet_loss()[index_of(category)];
    loss = own + remote - own * remote;
    return Error::ok;
}

Error Connection::getOneWayPacketloss(Traffic_Category category, bool own, float& loss) const {
    const Lock lock(m_mutex);
    if (!own && !m_peer_report.loss()) return Error::currently_not_possible;
    loss = (own ? m_statistics.loss() : *m_peer_report.loss())[index_of(category)];
    return Error::ok;
}

Packet_Loss Connection::own_packet_loss() const {
    const Lock lock(m_mutex);
    return m_statistics.loss();
}

Error Connection::getPing(int& ping) const {
    const Lock lock(m_mutex);
    if (!m_round_trip.has_ping()) return Error::currently_not_possible;
    ping = m_round_trip.ping();
    return Error::ok;
}

Error Connection::getPingDeviation(float& deviation) const {
    const Lock lock(m_mutex);
    if (!m_round_trip.has_ping()) return Error::currently_not_possible;
    deviation = m_round_trip.deviation();
    return Error::ok;
}

template <class Value>
Error Connection::read_other_side(Value Peer_Report::Other_Side::*field, Value& value) const {
    const Lock lock(m_mutex);
    const auto* const other_side = m_peer_report.other_side(now());
    if (!other_side) return Error::currently_not_possible;
    value = other_side->*field;
    return Error::ok;
}

Error Connection::getIdleTime(std::uint64_t& idle_time) const {
    return read_other_side(&Peer_Report::Other_Side::idle_time, idle_time);
}

Error Connection::getOtherSideRemoteIPAsString(std::string& address) const {
    return read_other_side(&Peer_Report::Other_Side::ip, address);
}

Error Connection::getOtherSideRemotePort(std::uint32_t& port) const {
    return read_other_side(&Peer_Report::Other_Side::port, port);
}

std::string Connection::getConnectionInfoPropsString() const {
    const Lock lock(m_mutex);
    return render_connection_info(m_round_trip, m_statistics);
}

Error Connection::clientSetServerGeneratedConnectionInfoPart(const ParameterParser& report) {
    const Lock lock(m_mutex);
    return m_peer_report.read_server_part(report, now());
}

Error Connection::serverSetClientGeneratedConnectionInfoPart(const ParameterParser& report) {
    const Lock lock(m_mutex);
    return m_peer_report.read_client_loss(report);
}

Error Connection::setRemoteConnectionInfo(const ParameterParser& report) {
    const Lock lock(m_mutex);
    return m_peer_report.read_whole(report, m_statistics.counters(Traffic_Category::total).packets_sent, now());
}

Variables Connection::getRemoteConnectionInfo() const {
    const Lock lock(m_mutex);
    Variables record = m_peer_report.record();
    record.setVariableAsUInt64(CONNECTION_CONNECTED_TIME, getConnectedTime());
    // Clients read the first pair, so it must be there, and must not be what the peer has claimed.
    record.setVariableAsString(CONNECTION_CLIENT_IP, m_route.peer.get_bracketed_ip_address());
    record.setVariableAsUInt(CONNECTION_CLIENT_PORT, m_route.peer.get_port());
    record.setVariableAsString(CONNECTION_SERVER_IP, m_route.peer.get_bracketed_ip_address());
    record.setVariableAsUInt(CONNECTION_SERVER_PORT, m_route.peer.get_port());
    // A client that asks about itself ends its connection over an answer without these.
    const Packet_Loss loss = m_statistics.loss();
    for (std::size_t category = 0; category < loss.size(); ++category) {
        record.setVariableAsDouble(CONNECTION_CLIENT2SERVER_PACKETLOSS_SPEECH + category, loss[category]);
    }
    return record;
}

bool Connection::isRemoteConnectionInfoValid() const {
    const Lock lock(m_mutex);
    return m_peer_report.is_current(now());
}

} // namespace com::zentravox
