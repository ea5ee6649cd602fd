/*
 * Turns outgoing packets into datagrams, tallies them in `m_sent` and passes them to the
 * transmission. Relayed voice is copied once per receiver and goes out in batches. Commands are
 * compressed, split if need be and queued on their connection, which releases them as it can; each
 * one released is scheduled with `m_ack_manager` for resending before it leaves. Other packets are
 * stamped by the connection and sent once, except INIT1, which goes out as it is.
 */
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "common/net/packet_handler_base.hpp"
#include "common/net/packet_ids.hpp"

namespace com::zentravox {

namespace {

/// The most copies of a voice packet that are prepared before any is sent.
constexpr std::size_t relay_batch_size = 64;

/// Copies of one voice packet on their way to a transmission. However many they are, it allocates once.
class Relay_Batch {
public:
    // Keeps a reference to `packet`, which must outlive the batch. The buffer has one slot of the
    // full packet size per copy: a packet of 100 bytes with a capacity of 64 takes 6400 bytes.
    Relay_Batch(const OutgoingVoicePacket& packet, std::size_t capacity, std::size_t overhead)
        : m_packet(packet), m_overhead(overhead), m_buffer(capacity * packet.getPacketSize()) {
        m_stamps.reserve(capacity);
        m_datagrams.reserve(capacity);
    }

    // Must not be called more than `capacity` times between two flushes, as the buffer does not
    // grow.
    void add(Connection& receiver) {
        const OutgoingVoicePacket& form = form_for(receiver);
        auto stamp = receiver.stamp(form, m_overhead);
        // A receiver that gives no stamp is passed over and uses up no slot.
        if (!stamp) return;
        // Slots are spaced by the size of the unshortened packet, so both forms fit in one buffer.
        // With 100 bytes a packet, the third copy starts at 200, even if it is shorter itself.
        const Byte_Span copy =
            Byte_Span(m_buffer).subspan(m_stamps.size() * m_packet.getPacketSize(), form.getPacketSize());
        std::ranges::copy(form.getPacketData(), copy.begin());
        // The route moves to the datagram, the rest of the stamp is kept for `flush`. Both vectors
        // grow together, so that one index finds a copy and its stamp.
        m_datagrams.push_back({copy, std::move(stamp->route)});
        m_stamps.push_back(std::move(*stamp));
    }

    void flush(Transmission& transmission, Traffic_Tally& tally) {
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < m_datagrams.size(); ++i) {
            // Until here the copies are alike but for their form; this gives each one what is
            // particular to its receiver, so it must come before sending.
            m_stamps[i].apply(m_datagrams[i].bytes, m_packet.role());
            bytes += m_datagrams[i].bytes.size() + m_overhead;
        }
        tally.add(m_packet.getType(), bytes, m_datagrams.size());
        transmission.send_batch(m_datagrams);
        // Clearing keeps the capacity, and the next batch writes over the same slots.
        m_stamps.clear();
        m_datagrams.clear();
    }

private:
    const OutgoingVoicePacket& form_for(const Connection& receiver) {
        if (receiver.getDoesSupportVoiceLatencyDeviation()) return m_packet;
        // Made for the first receiver that needs it and then shared by the rest. The original
        // stays as it was for those that do understand the field.
        if (!m_without_latency) m_without_latency.emplace(m_packet).removeLatencyDeviation();
        return *m_without_latency;
    }

    const OutgoingVoicePacket& m_packet;
    std::optional<OutgoingVoicePacket> m_without_latency;
    std::size_t m_overhead;
    Bytes m_buffer;
    std::vector<Packet_Stamp> m_stamps;
    std::vector<Routed_Datagram> m_datagrams;
};

} // namespace

void PacketHandler_Base::packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t) {
    addOutPacket(std::move(*packet));
}

void PacketHandler_Base::relay_voice(const OutgoingVoicePacket& packet, std::span<const std::uint16_t> receivers,
                                     std::uint64_t) {
    // Sized for the largest batch that can occur: 150 receivers go out as 64, 64 and 22, all
    // through a buffer of 64 slots.
    Relay_Batch batch(packet, std::min(receivers.size(), relay_batch_size), m_transmission.getPerPacketOverhead());
    while (!receivers.empty()) {
        const auto some = receivers.first(std::min(receivers.size(), relay_batch_size));
        m_AcceptedConnection.visit(some, [&](Connection& receiver) { batch.add(receiver); });
        batch.flush(m_transmission, m_sent);
        receivers = receivers.subspan(some.size());
    }
}

// A packet for which no connection is found is dropped without notice.
void PacketHandler_Base::addOutPacket(OutgoingPacket&& packet) {
    const auto connection = getConnectionSoftly(packet.getClientID(), packet.getPeerAddr());
    if (connection) addOutPacket_con(*connection, std::move(packet));
}

// Unlike `addOutPacket`, this tells its caller of failure. A full queue is then the caller's to
// deal with, and does not end the connection.
Error PacketHandler_Base::queue_command(OutgoingResendingPacket&& command) {
    const auto connection = getConnectionSoftly(command.getClientID(), command.getPeerAddr());
    if (!connection || connection->isDead()) return Error::not_connected;
    return send_command(*connection, std::move(command), true);
}

void PacketHandler_Base::addOutPacket_con(Connection& connection, OutgoingPacket&& packet) {
    if (connection.isDead()) return;
    if (auto* const command = dynamic_cast<OutgoingResendingPacket*>(&packet)) {
        // Not refusable, since the error goes nowhere from here; `on_full_queue` takes the
        // consequences instead.
        send_command(connection, std::move(*command), false);
    } else if (packet.getType() == Packet_Type::INIT1) {
        // Sent without a stamp, so its bytes are counted for the connection by `send_counted`.
        send_counted(connection, Packet_Type::INIT1, packet.getPacketData(), connection.route());
    } else {
        send_once(connection, packet);
    }
}

// Answers along a route alone, without a connection, so it counts in the handler's tally and for
// no connection.
void PacketHandler_Base::addOutINITPacket(OutgoingINITPacket packet, const Packet_Origin& route) {
    ZVX_ASSERT(packet.getPacketSize() <= get_packet_mtu(route.peer.is_v6()), m_log.name);
    transmit(Packet_Type::INIT1, packet.getPacketData(), route);
}

void PacketHandler_Base::send_once(Connection& connection, OutgoingPacket& packet) {
    auto* const voice = dynamic_cast<OutgoingVoicePacket*>(&packet);
    // Done before the stamp is taken, so that the stamp is made from the packet in the form and
    // size that go out.
    if (voice && !connection.getDoesSupportVoiceLatencyDeviation()) voice->removeLatencyDeviation();
    const auto stamp = connection.stamp(packet, m_transmission.getPerPacketOverhead());
    if (!stamp) return;
    const Packet_Type type = packet.getType();
    stamp->apply(packet.getPacketData(), m_role);
    transmit(type, packet.getPacketData(), stamp->route);
}

/// Nobody asked for this command who could be told. A client's own, its report of losses, comes again a minute later.
/// A server's would leave the client's view of it wrong; but the client has let that many pile up, and its commands
/// have been held back since its queue grew deep, so it is its own silence that ends it.
void PacketHandler_Base::on_full_queue(Connection& connection, std::size_t packets) {
    if (m_role == Role::client) return;
    // The count changes the wording of the log and nothing else.
    if (packets > 1) {
        m_log.info("Declaring client ", connection.getClientID(),
                   " dead because we could not assign a packet ID. count: ", packets);
    } else {
        m_log.info("Declaring client ", connection.getClientID(), " dead because send queue was full");
    }
    // From here on `queue_command` answers `not_connected` and `addOutPacket_con` drops what it is
    // given.
    connection.set_dead();
}

Error PacketHandler_Base::send_command(Connection& connection, OutgoingResendingPacket command, bool refusable) {
    const bool is_ipv6 = connection.getRemoteEndpoint().is_v6();
    // Compression comes first, because a command that shrinks enough needs no splitting.
    if (connection.isCompressionCapable()) command.compress(is_ipv6);
    std::vector<OutgoingResendingPacket> packets;
    if (command.needsSplitting(is_ipv6)) {
        packets = command.getPacketSplitList(is_ipv6);
    } else {
        packets.push_back(std::move(command));
    }

    const std::size_t count = packets.size();
    // Its receiver could not hold them all, and would have to discard the command. The connection itself is sound.
    if (count > Packet_Ids::window_ahead) {
        m_log.warning("Refused to send a command of ", count, " packets, more than the peer can receive at once.");
        return Error::invalid_parameter_size;
    }
    // Numbers never run out; what may be missing is room in the queue for all the packets of the command.
    if (!connection.addPacketToSendQueueIfRoom(std::move(packets))) {
        if (!refusable) on_full_queue(connection, count);
        return Error::currently_not_possible;
    }
    // Queued does not mean sent: what the connection does not release now waits until an
    // acknowledgement calls `sendSendQueueWaiters` again.
    sendSendQueueWaiters(connection);
    return Error::ok;
}

void PacketHandler_Base::sendSendQueueWaiters(Connection& connection) {
    while (auto flight = connection.getPacketFromSendQueue()) launch(connection, std::move(*flight));
}

void PacketHandler_Base::launch(Connection& connection, Command_Flight flight) {
    // Scheduled before sending, so that a command on its way is already known to `resend_due`.
    m_ack_manager.schedule(connection, flight.resend_time);
    send_counted(connection, flight.type, flight.datagram, flight.route);
}

// For packets that carry no fresh stamp: INIT1, and commands both on their first flight and when
// resent. `send_once` gives the overhead to `stamp` instead and goes straight to `transmit`.
void PacketHandler_Base::send_counted(Connection& connection, Packet_Type type, Byte_Span datagram,
                                      const Packet_Origin& route) {
    connection.sentPacket(type, datagram.size() + m_transmission.getPerPacketOverhead());
    transmit(type, datagram, route);
}

void PacketHandler_Base::transmit(Packet_Type type, Byte_Span datagram, const Packet_Origin& route) {
    // Counts what the network carries, not just the datagram: 100 bytes with an overhead of 28
    // count as 128. Relayed voice does not pass here; `Relay_Batch::flush` adds up its own.
    m_sent.add(type, datagram.size() + m_transmission.getPerPacketOverhead());
    m_transmission.sendData(datagram, route);
}

} // namespace com::zentravox
