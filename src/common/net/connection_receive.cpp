#include <utility>

#include "common/net/connection.hpp"
#include "common/packet/voice_format.hpp"

namespace com::zentravox {

namespace {

constexpr std::size_t packet_cache_size = 10;
constexpr std::uint64_t address_change_interval = 10'000;

/// How many command packets a server keeps for a client that has not logged in. The longest login needs ten.
constexpr int pending_window = 32;

} // namespace

Connection::Reception Connection::receive(IncomingPacket& packet, std::size_t overhead) {
    const Lock lock(m_mutex);
    if (isDead()) return Reception::refused;
    const Packet_Type type = packet.getType();
    if (!isValidPacketID(packet.getPacketID(), type)) {
        return isResendingPacketType(type) ? Reception::missed_window : Reception::refused;
    }
    const auto number = ids(type).number_of(packet.getPacketID());
    if (!number || !admits(packet)) return Reception::refused;
    packet.setGenerationID(number->generation());

    const Reception reception = packet.isUnencrypted() ? check_signature(packet) : decrypt(packet);
    if (reception != Reception::authentic && reception != Reception::unproven) return reception;
    // Anybody can make such a packet, so only its address speaks for it.
    if (reception == Reception::unproven && packet.getPeerAddr() != m_route.peer) return Reception::refused;

    if (type == Packet_Type::VOICE_WHISPER && !Voice_Layout(packet.getPacketData(), peer_of(m_role)).holds_targets()) {
        return Reception::short_whisper;
    }
    if (!packet.validateUnencryptedPacket()) return Reception::refused;
    // Only here, with the peer proven, since holding back spends what the peer has earned.
    if (m_role == Role::server && isResendingPacketType(type) && must_hold_back(packet)) return Reception::refused;
    return receivedPacket(packet, reception, overhead);
}

bool Connection::isValidPacketID(std::uint16_t id, Packet_Type type) {
    if (!isResendingPacketType(type)) return ids(type).is_in_window(id);
    const int distance = sort_list(type).getLastCompletePacketID().distance_to(id);
    return distance > -Packet_Ids::window_behind && distance <= Packet_Ids::window_ahead;
}

bool Connection::admits(const IncomingPacket& packet) {
    const Packet_Type type = packet.getType();
    if (isResendingPacketType(type)) {
        if (packet.isUnencrypted()) return false;
        // Only a peer that ignores its window sends further ahead. Dropped unacknowledged, a packet comes again later.
        if (!sort_list(type).is_within_reach(packet.getPacketID(), Send_Window::ack_window_size)) return false;
        if (m_role == Role::server && !isAccepted() &&
            sort_list(type).getLastCompletePacketID().distance_to(packet.getPacketID()) > pending_window) {
            return false;
        }
    }
    return type == Packet_Type::COMMAND || type == Packet_Type::ACK || (m_keys.isCryptoInitComplete() && isAccepted());
}

bool Connection::must_hold_back(const IncomingPacket& command) {
    // A client that does not take our answers does not get to cause more of them, before they would overflow its
    // queue. One that takes them, however slowly, pays for each new command packet with a packet that it acknowledged
    // while the queue was deep, and so is never made to give a command up. A full window alone says nothing of the
    // sort: it is full whenever we send much. A client has no such rule: with both queues deep, each side would drop
    // the very packets that the other needs acknowledged.
    const std::size_t queued = m_send_window.queued();
    if (queued <= Send_Window::hold_back_depth) return false;
    // Its first copy was taken, and the peer waits only for the acknowledgement, which costs nothing.
    if (sort_list(command.getType()).has_had(command.getPacketID())) return false;
    // A command may have more than one answer: a private text has its echo and its reply. Were each paid for with
    // one packet alone, the queue would still grow by a packet for each that the peer acknowledges, up to its end. So
    // a new one is taken only once the queue has become shorter than it was when the last one was taken.
    if (m_hold_back_credit == 0 || (m_queued_when_last_taken && queued >= *m_queued_when_last_taken)) return true;
    --m_hold_back_credit;
    m_queued_when_last_taken = queued;
    return false;
}

bool Connection::is_new_command(Packet_Type type, std::uint16_t id) const {
    const Lock lock(m_mutex);
    return !sort_list(type).has_had(id);
}

Connection::Reception Connection::check_signature(const IncomingPacket& packet) const {
    if (!packet.validateDummyEncryptionSignature(m_keys.getDummyEncryptionSignature())) return Reception::refused;
    return m_keys.isCryptoInitComplete() ? Reception::authentic : Reception::unproven;
}

Connection::Reception Connection::decrypt(IncomingPacket& packet) {
    const Packet_Type type = packet.getType();
    if (const auto secret = m_keys.get_expected_key_and_nonce(peer_of(m_role), type, packet.number())) {
        if (packet.decrypt(*secret)) return Reception::authentic;
        // The peer may have acknowledged our part of the exchange before it had the keys itself.
        if (type != Packet_Type::ACK || isAccepted()) return Reception::refused;
    }
    if (packet.decrypt(m_keys.get_generic_key_and_nonce())) return Reception::unproven;
    return add_to_packet_cache(packet);
}

Connection::Reception Connection::add_to_packet_cache(IncomingPacket& packet) {
    if (m_keys.is_settled() || packet.getPeerAddr() != m_route.peer) return Reception::refused;
    if (m_packet_cache.size() >= packet_cache_size) return Reception::cache_full;
    m_packet_cache.push_back(std::move(packet));
    m_has_cached_packets = true;
    return Reception::refused;
}

std::vector<IncomingPacket> Connection::get_and_clear_all_packet_cache_entries() {
    if (!m_has_cached_packets) return {};
    const Lock lock(m_mutex);
    if (!m_keys.is_settled()) return {};
    m_has_cached_packets = false;
    return std::exchange(m_packet_cache, {});
}

Connection::Reception Connection::receivedPacket(const IncomingPacket& packet, Reception reception,
                                                 std::size_t overhead) {
    const Packet_Type type = packet.getType();
    m_statistics.count_received(type, packet.getPacketSize() + overhead, 1);
    if (packet.getPeerAddr() != m_route.peer) {
        if (!m_LastAddressChange.timeElapsedIfSoRestart(address_change_interval)) return Reception::refused;
        // The new address may be of the other family, and so behind another socket.
        m_route = packet.origin();
        reception = Reception::moved;
    } else if (packet.get_ip_packet_info()) {
        m_route.local = packet.get_ip_packet_info();
    }
    ids(type).note_received(packet.number(), [&](bool lost, std::int64_t packets) {
        if (!isResendingPacketType(type)) m_statistics.count_fate(type, lost, packets);
    });
    return reception;
}

Connection::Kept Connection::addPacketToSortList(IncomingResendingPacket packet, Reception reception) {
    const Lock lock(m_mutex);
    // The exchange may have ended on another thread since this packet was decrypted.
    if (reception == Reception::unproven && m_keys.is_past_ready_point(packet.number())) return {false, true};
    Sort_List& list = sort_list(packet.getType());
    const std::uint16_t id = packet.getPacketID();
    const bool is_new = list.add(std::move(packet));
    return {is_new, list.may_acknowledge(id)};
}

Packet_Run Connection::take_acknowledgeable(Packet_Type type) {
    const Lock lock(m_mutex);
    return sort_list(type).take_acknowledgeable();
}

std::vector<IncomingResendingPacket> Connection::getPacketFromSortList(Packet_Type type, bool& discarded) {
    const Lock lock(m_mutex);
    if (isDead()) return {};
    auto packets = sort_list(type).take();
    discarded = sort_list(type).take_discarded();
    if (m_role == Role::client && !packets.empty()) m_peer_progress = now();
    return packets;
}

void Connection::doneWithPacketFromSortList(Packet_Type type) {
    const Lock lock(m_mutex);
    sort_list(type).done();
}

std::uint16_t Connection::getLastCompletePacketID(Packet_Type type) {
    const Lock lock(m_mutex);
    return sort_list(type).getLastCompletePacketID().id();
}

void Connection::pongProcessPacket(std::uint16_t id) {
    const Lock lock(m_mutex);
    m_round_trip.pongProcessPacket(id, now());
}

void Connection::pingCheck() {
    const Lock lock(m_mutex);
    m_round_trip.pingCheck(now());
}

std::uint32_t Connection::getPingInRowFailed() const {
    const Lock lock(m_mutex);
    return m_round_trip.getPingInRowFailed();
}

} // namespace com::zentravox
