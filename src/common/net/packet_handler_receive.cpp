#include <algorithm>
#include <mutex>
#include <utility>

#include "base/scope_exit.hpp"
#include "common/net/packet_handler_base.hpp"

namespace com::zentravox {

void PacketHandler_Base::inPacket(IncomingPacket packet) {
    const bool is_valid = packet.isValidPacket();
    // Junk has no category of its own, and counts as keep-alive.
    const Packet_Type type = is_valid ? packet.getType() : Packet_Type::PING;
    m_received.add(type, packet.getPacketSize() + m_transmission.getPerPacketOverhead());
    if (!is_valid) return;

    if (type == Packet_Type::INIT1) return inINITPacket(IncomingINITPacket(std::move(packet)));
    if (m_role == Role::server && type == Packet_Type::COMMAND && !packet.has_flag(Packet_Flag::from_client)) return;
    schedule_packet(std::move(packet));
}

void PacketHandler_Base::inPacket_split(IncomingPacket packet) {
    const auto connection = getConnectionSoftly(packet.getClientID(), packet.getPeerAddr());
    if (!connection) return;
    receive_on(connection, std::move(packet));
    // That packet may have brought the keys for others that overtook it.
    for (auto& early : connection->get_and_clear_all_packet_cache_entries()) receive_on(connection, std::move(early));
}

void PacketHandler_Base::receive_on(const std::shared_ptr<Connection>& connection, IncomingPacket packet) {
    using enum Connection::Reception;
    const auto reception = connection->receive(packet, m_transmission.getPerPacketOverhead());
    switch (reception) {
        case refused: return;
        case missed_window:
            return warn_of_drop(m_window_warning, {"Connection"}, "Resending packet missed arrival window");
        case cache_full:
            return warn_of_drop(m_cache_warning, {"Connection"},
                                "packet dropped because max packet cache size reached");
        case short_whisper: return warn_of_drop(m_whisper_warning, m_log, "Invalid Voice Packet received, dropping");
        case moved: report(*connection, "dummy_newip"); break;
        case unproven:
        case authentic: break;
    }

    switch (const Packet_Type type = packet.getType()) {
        case Packet_Type::VOICE: return m_sink.inPacket(IncomingVoicePacket(std::move(packet)), this, m_ServerID);
        case Packet_Type::VOICE_WHISPER:
            return m_sink.inPacket(IncomingVoiceWhisperPacket(std::move(packet)), this, m_ServerID);
        case Packet_Type::PING:
            return addOutPacket_con(*connection,
                                    OutgoingPongPacket(m_role, packet.getPacketID(), connection->getClientID(),
                                                       connection->isDummyEncryptionEnabled()));
        case Packet_Type::PONG:
            return connection->pongProcessPacket(IncomingConfirmationPacket(std::move(packet)).getConfirmedPacketID());
        case Packet_Type::ACK:
            // A client that has been accepted and does not know it yet is still found by its address.
            if (packet.getClientID() == 0 && connection->isAccepted()) connection->resetLastReceivedTimer();
            return on_acknowledgement(*connection, Packet_Type::COMMAND, IncomingConfirmationPacket(std::move(packet)));
        case Packet_Type::ACK_LOW:
            return on_acknowledgement(*connection, Packet_Type::COMMAND_LOW,
                                      IncomingConfirmationPacket(std::move(packet)));
        case Packet_Type::COMMAND:
        case Packet_Type::COMMAND_LOW: {
            const std::uint16_t id = packet.getPacketID();
            // A copy of one already taken is acknowledged again, whatever the load: the peer waits for nothing else.
            if (connection->isAccepted() && holds_back_commands_of(*connection) && connection->is_new_command(type, id))
                return;
            // Kept before it is acknowledged: once the acknowledgement is out the sender's window moves on, and what
            // it sends next, perhaps to another of our threads, must find this one here to be within reach.
            const auto kept = connection->addPacketToSortList(IncomingResendingPacket(std::move(packet)), reception);
            if (kept.acknowledge) acknowledge(*connection, type, id);
            if (kept.is_new) deliver_commands(connection, type);
            return;
        }
        case Packet_Type::INIT1: return;
    }
}

void PacketHandler_Base::warn_of_drop(Log_Throttle& throttle, const Log_Channel& channel, std::string_view reason) {
    if (throttle.allow(m_clock)) channel.warning(reason);
}

void PacketHandler_Base::on_acknowledgement(Connection& connection, Packet_Type command_type,
                                            const IncomingConfirmationPacket& ack) {
    if (!connection.releaseAckWaiter(command_type, ack.getConfirmedPacketID())) return;
    sendSendQueueWaiters(connection);
    if (connection.is_final_packet_acknowledged()) on_final_packet_acknowledged(connection);
}

void PacketHandler_Base::acknowledge(Connection& connection, Packet_Type command_type, std::uint16_t id) {
    const Packet_Type type = command_type == Packet_Type::COMMAND ? Packet_Type::ACK : Packet_Type::ACK_LOW;
    const std::uint16_t client_id = connection.getClientID();
    // Only an accepted peer is sure to know the signature of packets in clear.
    const bool unencrypted = client_id != 0 && connection.isDummyEncryptionEnabled();
    addOutPacket_con(connection, OutgoingConfirmationPacket(m_role, type, id, client_id, unencrypted));
}

void PacketHandler_Base::acknowledge_handed_over(Connection& connection, Packet_Type command_type) {
    if (!connection.acknowledges_on_hand_over(command_type)) return;
    const Packet_Run run = connection.take_acknowledgeable(command_type);
    for (Packet_Number number = run.begin; number < run.end; ++number)
        acknowledge(connection, command_type, number.id());
}

void PacketHandler_Base::deliver_commands(const std::shared_ptr<Connection>& connection, Packet_Type type) {
    for (;;) {
        // What was taken while the owner had room can be far more than it has room for now: while one thread hands a
        // command over, others take what follows. That waits here, bounded, until the owner has worked some off.
        if (connection->isAccepted() && holds_back_commands_of(*connection)) {
            acknowledge_handed_over(*connection, type);
            return hold(connection, type);
        }
        bool discarded = false;
        auto packets = connection->getPacketFromSortList(type, discarded);
        // Whatever of them, and of the command handed over before, may be acknowledged by now.
        acknowledge_handed_over(*connection, type);
        if (discarded)
            warn_of_drop(m_join_warning, {"InPacket"}, "Command Packet size limit exceeded, discarding packet");
        if (packets.empty()) return;
        hand_over(connection, type, std::move(packets));
    }
}

void PacketHandler_Base::hold(const std::shared_ptr<Connection>& connection, Packet_Type type) {
    const std::lock_guard lock(m_held_mutex);
    const std::pair entry{connection, type};
    if (std::ranges::find(m_held, entry) == m_held.end()) m_held.push_back(entry);
}

void PacketHandler_Base::hand_over_held() {
    decltype(m_held) held;
    {
        const std::lock_guard lock(m_held_mutex);
        held.swap(m_held);
    }
    for (const auto& [connection, type] : held) {
        if (!connection->isDead()) deliver_commands(connection, type);
    }
}

void PacketHandler_Base::hand_over(const std::shared_ptr<Connection>& connection, Packet_Type type,
                                   std::vector<IncomingResendingPacket> packets) {
    const Scope_Exit done([&] { connection->doneWithPacketFromSortList(type); });

    // Joined here, so that the connection's voice does not wait for a long decompression.
    std::string_view complaint;
    auto whole = IncomingResendingPacket::join(std::move(packets), complaint);
    if (!complaint.empty()) warn_of_drop(m_join_warning, {"InPacket"}, complaint);
    // A command that turns out corrupt is lost, but must not hold up those behind it.
    if (!whole) return;

    IncomingCommandPacket command(std::move(*whole));
    if (!connection->isAccepted()) {
        connection->resetLastReceivedTimer();
        handleResendingPacketOnUnacceptedConnection(connection, std::move(command));
    } else if (!command.isDummyCommand()) {
        deliver(*connection, std::move(command));
    }
}

} // namespace com::zentravox
