#include <algorithm>
#include <utility>

#include "base/scope_exit.hpp"
#include "common/net/connection.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

constexpr std::uint32_t most_tries = 255;

} // namespace

void Packet_Stamp::apply(Byte_Span datagram, Role sender) const {
    store_big_endian(&datagram[wire::packet_id_offset], id);
    if (const auto* signature = std::get_if<Packet_Signature>(&protection)) {
        packet::setDummyEncryptionSignature(datagram, *signature);
    } else {
        packet::seal(datagram, sender, std::get<packet::Key_And_Nonce>(protection));
    }
}

std::optional<Packet_Stamp> Connection::stamp(const OutgoingPacket& packet, std::size_t overhead) {
    const Packet_Type type = packet.getType();
    const Lock lock(m_mutex);
    if (isDead() || (type != Packet_Type::VOICE_WHISPER && packet.getPacketSize() > mtu())) return std::nullopt;

    const Packet_Number number = ids(type).peek_next();
    std::optional<Packet_Stamp> stamp{{number.id(), m_keys.getDummyEncryptionSignature(), m_route}};
    if (!packet.isUnencrypted()) {
        const auto secret = m_keys.getKeyAndNonce(m_role, type, number);
        if (!secret) return std::nullopt;
        stamp->protection = *secret;
    }
    ids(type).getNextPacketID();
    if (type == Packet_Type::PING) m_round_trip.pingAddPacket(number.id(), now());
    m_statistics.count_sent(type, packet.getPacketSize() + overhead, 1);
    return stamp;
}

bool Connection::addPacketToSendQueueIfRoom(std::vector<OutgoingResendingPacket> packets) {
    const Packet_Type type = packets.front().getType();
    const Lock lock(m_mutex);
    if (isDead()) return true;
    // A connection's last command may overfill the queue, once: a full queue must never keep it from ending.
    const bool is_goodbye = packets.back().isFinalPacket() && !m_GotFinalPacket;
    if (!is_goodbye && !m_send_window.has_room(type, packets.size())) return false;
    // A command without a key takes no number: the peer would wait for that one for ever.
    const Packet_Number last = ids(type).peek_next() + (std::ssize(packets) - 1);
    if (!m_keys.getKeyAndNonce(m_role, type, last)) return true;

    if (packets.back().isFinalPacket()) gotFinalPacket(last);
    for (auto& packet : packets) {
        packet.set_number(ids(type).getNextPacketID());
        packet.encrypt(*m_keys.getKeyAndNonce(m_role, type, packet.number()));
        m_send_window.enqueue(std::move(packet));
    }
    return true;
}

void Connection::gotFinalPacket(Packet_Number number) {
    m_GotFinalPacket = number;
    m_FinalPacketTime = now();
    // A client's host was told that its pokes and chat notices were taken, and learns from the end of its stop whether
    // all of it went out; a server's last word is a kick or a refusal, after which its notices mean nothing.
    if (m_role == Role::client) {
        m_send_window.put_final_behind_low();
    } else {
        m_send_window.make_way_for_final();
    }
}

std::optional<Command_Flight> Connection::getPacketFromSendQueue() {
    const Lock lock(m_mutex);
    AckWaiter* const waiter = m_send_window.launch_next(now());
    if (!waiter) return std::nullopt;
    return launch(*waiter);
}

Connection::Resend_Turn Connection::resend_turn(std::uint64_t now, std::size_t most) {
    Resend_Turn turn;
    std::string_view complaint;
    const Scope_Exit warn_when_unlocked([&] {
        if (!complaint.empty()) Log::logging(complaint, LogLevel_WARNING, "PktHandler");
    });
    const Lock lock(m_mutex);
    while (turn.copies.size() < most) {
        AckWaiter* const waiter = m_send_window.take_due(now);
        if (!waiter) break;
        const bool has_time = waiter->nextTry(now, complaint, m_peer_progress);
        if (!has_time || waiter->tries > most_tries) {
            turn.give_up = Give_Up{waiter->tries, has_time};
            return turn;
        }
        m_send_window.note_resend(mtu());
        turn.copies.push_back(launch(*waiter));
    }
    turn.next_due = m_send_window.next_due();
    return turn;
}

Command_Flight Connection::launch(AckWaiter& waiter) {
    Command_Flight flight = flight_of(waiter);
    m_send_window.set_due(waiter, flight.resend_time);
    return flight;
}

Command_Flight Connection::flight_of(const AckWaiter& waiter) const {
    return {.type = waiter.packet.getType(),
            .number = waiter.packet.number(),
            .datagram = to_bytes(waiter.packet.getPacketData()),
            .route = m_route,
            .resend_time = now() + m_round_trip.getSuggestedResendTime(waiter.tries)};
}

bool Connection::isAckWaiter(Packet_Type type, std::uint16_t id) {
    const Lock lock(m_mutex);
    return m_send_window.isAckWaiter(type, id);
}

bool Connection::releaseAckWaiter(Packet_Type type, std::uint16_t id) {
    const Lock lock(m_mutex);
    if (!m_send_window.acknowledge(type, id)) return false;
    // A client that is leaving is given its time from the server's last sign of progress, so that what it asked for
    // before its goodbye can still go. A server does not wait on a peer that it said goodbye to: that peer could keep
    // its connection, and all that is queued for it, by acknowledging a packet now and then.
    if (m_role == Role::client && m_GotFinalPacket && !isDead()) m_FinalPacketTime = now();
    if (m_role == Role::client) m_peer_progress = now();
    if (m_role == Role::server && m_send_window.queued() > Send_Window::hold_back_depth) {
        m_hold_back_credit = std::min(m_hold_back_credit + 1, Send_Window::most_hold_back_credit);
    } else {
        m_queued_when_last_taken.reset();
    }
    return true;
}

void Connection::removeAckWaiters() {
    const Lock lock(m_mutex);
    m_send_window.removeAckWaiters();
}

} // namespace com::zentravox
