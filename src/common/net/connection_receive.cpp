#include <utility>

#include "common/net/connection.hpp"
#include "common/packet/voice_format.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

constexpr std::size_t packet_cache_size = 10;
constexpr std::uint64_t address_change_interval = 10'000;

/// How many command packets a server keeps for a client that has not logged in. The longest login needs ten.
constexpr int pending_window = 32;

constexpr Log_Channel logger{"Connection"};

} // namespace

Connection::Reception Connection::receive(IncomingPacket& packet, std::size_t overhead) {
    const Lock lock(m_mutex);
    if (isDead()) return Reception::refused;
    const auto number = isValidPacketID(packet.getPacketID(), packet.getType());
    if (!number || !admits(packet)) return Reception::refused;
    packet.setGenerationID(number->generation());

    const Reception reception = packet.isUnencrypted() ? check_signature(packet) : decrypt(packet);
    if (reception == Reception::refused) return reception;
    // Anybody can make such a packet, so only its address speaks for it.
    if (reception == Reception::unproven && packet.getPeerAddr() != m_route.peer) return Reception::refused;

    if (packet.getType() == Packet_Type::VOICE_WHISPER &&
        !Voice_Layout(packet.getPacketData(), peer_of(m_role)).holds_targets()) {
        return Reception::short_whisper;
    }
    if (!packet.validateUnencryptedPacket()) return Reception::refused;
    return receivedPacket(packet, reception, overhead);
}

std::optional<Packet_Number> Connection::isValidPacketID(std::uint16_t id, Packet_Type type) {
    if (!isResendingPacketType(type)) return ids(type).is_in_window(id) ? ids(type).number_of(id) : std::nullopt;

    const int distance = sort_list(type).last_complete().distance_to(id);
    if (distance <= -Packet_Ids::window_behind || distance > Packet_Ids::window_ahead) {
        logger.warning("Resending packet missed arrival window");
        return std::nullopt;
    }
    if (m_role == Role::server && !isAccepted() && distance > pending_window) return std::nullopt;
    return ids(type).number_of(id);
}

bool Connection::admits(const IncomingPacket& packet) const {
    const Packet_Type type = packet.getType();
    // A peer that is slow to acknowledge does not get to cause more answers.
    if (isResendingPacketType(type) && (packet.isUnencrypted() || m_send_window.ackWaiterTooLarge())) return false;
    return type == Packet_Type::COMMAND || type == Packet_Type::ACK || (m_keys.isCryptoInitComplete() && isAccepted());
}

Connection::Reception Connection::check_signature(const IncomingPacket& packet) const {
    if (!packet.validateDummyEncryptionSignature(m_keys.getDummyEncryptionSignature())) return Reception::refused;
    return m_keys.isCryptoInitComplete() ? Reception::authentic : Reception::unproven;
}

Connection::Reception Connection::decrypt(IncomingPacket& packet) {
    const Packet_Type type = packet.getType();
    if (m_keys.expects_derived_key(type, packet.number())) {
        const auto secret = m_keys.get_specific_key_and_nonce(peer_of(m_role), type, packet.number());
        if (packet.decrypt(secret)) return Reception::authentic;
        // The peer may have acknowledged our part of the exchange before it had the keys itself.
        if (type != Packet_Type::ACK || isAccepted()) return Reception::refused;
    }
    if (packet.decrypt(m_keys.get_generic_key_and_nonce())) return Reception::unproven;
    add_to_packet_cache(packet);
    return Reception::refused;
}

void Connection::add_to_packet_cache(IncomingPacket& packet) {
    if (m_keys.is_settled() || packet.getPeerAddr() != m_route.peer) return;
    if (m_packet_cache.size() >= packet_cache_size) {
        logger.warning("packet dropped because max packet cache size reached");
        return;
    }
    m_packet_cache.push_back(std::move(packet));
    m_has_cached_packets = true;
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
    ids(type).note_received(packet.number(), [&](bool lost) {
        if (!isResendingPacketType(type)) m_statistics.count_fate(type, lost);
    });
    return reception;
}

bool Connection::addPacketToSortList(IncomingResendingPacket packet, Reception reception) {
    const Lock lock(m_mutex);
    // The exchange may have ended on another thread since this packet was decrypted.
    if (reception == Reception::unproven && m_keys.is_past_ready_point(packet.number())) return false;
    return sort_list(packet.getType()).add(std::move(packet));
}

std::optional<IncomingResendingPacket> Connection::getPacketFromSortList(Packet_Type type) {
    const Lock lock(m_mutex);
    return isDead() ? std::nullopt : sort_list(type).take();
}

void Connection::doneWithPacketFromSortList(Packet_Type type) {
    const Lock lock(m_mutex);
    sort_list(type).done();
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
