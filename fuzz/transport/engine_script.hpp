/*
 * Plays an input against one engine of a client and server pair, as if its datagrams came from the
 * other side. play() has enter() bring the pair to the chosen stage; then, for each event,
 * prepare() protects the datagram, the target receives it, and react() takes out the voice that
 * came through. The keys are agreed on in the constructor, since prepare() draws on them from the
 * first event.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/transport/engine_pair.hpp"

// An input is a stage (1) and any number of events: how (1), size (2), datagram. The script protects the datagrams on
// request, as a hostile peer who has logged in could, since no fuzzer would ever hit a tag.

namespace com::zentravox::test {

template <class Side>
class Engine_Script {
public:
    Engine_Script(Engine_Pair& pair, Side& target, const ZV_Endpoint_Both& peer)
        : m_pair(pair), m_target(target), m_peer(peer) {
        agree_on_keys(m_keys);
    }

    void play(Byte_Reader input) {
        enter(input.byte());
        while (!input.at_end()) {
            const std::uint8_t how = input.byte();
            const std::size_t size = input.big_endian<std::uint16_t>();
            // A size beyond the end is cut: 500 with 20 bytes left gives a datagram of 20.
            Bytes datagram = to_bytes(input.take(std::min(size, input.remaining())));
            prepare(datagram, how);
            m_target.receive(std::move(datagram), (how & from_elsewhere) != 0 ? endpoint("::1", 1) : m_peer);
            react(how);
        }
    }

private:
    // Bits that combine: 0x12 protects with the connection's key and waits afterwards. With both
    // key bits set, pre_exchange_key wins.
    enum How : std::uint8_t {
        pre_exchange_key = 0x01,
        connection_key = 0x02,
        from_elsewhere = 0x04,
        then_send = 0x08,
        then_wait = 0x10,
        then_log_in = 0x20,
    };

    void enter(std::uint8_t stage) {
        using enum Protocol_Encryption_Cipher;
        // Any byte picks a stage by its remainder: 7 gives 3, a finished login.
        switch (stage % 4) {
            case 0: return m_pair.client.engine.start_new_connection("hello", 0, {AES_128, AES_256}, true);
            case 1: return;
            case 2: return m_pair.exchange_keys();
            default: return m_pair.log_in();
        }
    }

    void prepare(Bytes& datagram, std::uint8_t how) {
        const IncomingPacket packet(m_target.role, datagram);
        // What is no valid packet is still delivered, just as it is.
        if (!packet.isValidPacket()) return;
        const Role sender = peer_of(m_target.role);
        if (packet.getType() == Packet_Type::INIT1) {
            // Only the timer ends a hard puzzle, and here it has no thread of its own.
            constexpr std::size_t level = init::step_offset(Role::server) + 1 + 2 * init::puzzle_number_size;
            if (sender == Role::server && datagram.size() > level) std::fill_n(&datagram[level], 3, 0);
        } else if ((how & pre_exchange_key) != 0) {
            packet::seal(datagram, sender, m_keys.get_generic_key_and_nonce());
        } else if ((how & connection_key) != 0 && packet.isUnencrypted()) {
            // An unencrypted packet carries a fixed signature in place of a seal.
            packet::setDummyEncryptionSignature(datagram, m_keys.getDummyEncryptionSignature());
        } else if ((how & connection_key) != 0) {
            // The key depends on the packet's type and ID, so both are read from the datagram
            // itself.
            const Packet_Number number(packet.getPacketID(), 0);
            packet::seal(datagram, sender, m_keys.get_specific_key_and_nonce(sender, packet.getType(), number));
        }
    }

    void react(std::uint8_t how) {
        for (auto& voice : m_target.sink.voices.take()) use(std::move(voice));
        if ((how & then_send) != 0) m_target.send(std::string(600, 'x'));
        if ((how & then_log_in) != 0) m_pair.log_in();
        if ((how & then_wait) != 0) {
            // The clock jumps first, so that the short run finds the timers of those 3 seconds
            // due.
            m_pair.clock.advance(std::chrono::seconds(3));
            m_pair.run_for(std::chrono::milliseconds(100), false);
        }
    }

    /// What a sink does with voice that the engine has let through.
    void use(IncomingVoicePacket voice) {
        // Relayed before the voice is turned into an end of transmission, which must leave it
        // without data.
        m_pair.server.engine.relay_voice({voice.content(), Voice_Relay{.whisper = voice.is_whisper()}},
                                         {&test_client_id, 1});
        voice.forceToEndOfTransmission();
        if (voice.getVoiceDataSize() != 0) std::abort();
        if (m_target.role == Role::client || !voice.is_whisper()) return;
        const IncomingVoiceWhisperPacket whisper(std::move(voice));
        if (whisper.isChannelClientTarget()) {
            whisper.getWhisperChannelList();
            whisper.getWhisperClientList();
        } else {
            whisper.getWhisperGroupID();
        }
    }

    Engine_Pair& m_pair;
    Side& m_target;
    const ZV_Endpoint_Both m_peer;
    Packet_Keys m_keys;
};

} // namespace com::zentravox::test
