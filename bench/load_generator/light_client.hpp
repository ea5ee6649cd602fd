#pragma once

#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "client/net/packet_handler.hpp"
#include "client/net/udp_client.hpp"
#include "common/commands/parameter_builder.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/key_manager.hpp"
#include "common/encryption/random_number.hpp"

namespace com::zentravox::bench {

/// All clients of the generator share one.
struct Identity {
    static constexpr int level = 8;

    KeyManager keys{RandomNumberTSPWrapper::getRandomNumber()};
    std::uint64_t key_offset = Crypt::getHashCashOffset(keys.getPublicKey(), 1, level);
};

/// The command packets that reached the clients' sockets, however often each came. All clients add to one.
struct Command_Tally {
    std::atomic<std::uint64_t> copies = 0;
    std::atomic<std::uint64_t> repeats = 0; ///< Copies of a packet that had come before: resends.
    std::atomic<std::chrono::steady_clock::rep> last_arrival{};
};

/// A client with a socket and a packet engine of its own, and nothing else: no mirror, no codec, no sound.
class Light_Client final : private SCBody {
public:
    using Voice_Handler = std::function<void(const IncomingVoicePacket&)>;

    /// Returns when it has logged in, and throws if it cannot.
    Light_Client(UDPClient& transport, const ZV_Endpoint_Both& server, Identity& identity, std::string nickname,
                 std::uint64_t channel, Voice_Handler on_voice, Command_Tally& tally);
    ~Light_Client() override { m_transport.removeOwnerPorts(&m_port_owner); }

    std::uint16_t port() const { return m_port; }
    bool is_lost() const { return m_lost; }

    /// Sends one encrypted frame.
    void talk(Byte_View frame);

private:
    /// Owns the socket in the engine's place, to count what arrives before the engine judges it.
    class Counting_Port final : public TransmissionReceiveBase {
    public:
        explicit Counting_Port(Light_Client& client) : m_client(client) {}
        void inPacket(IncomingPacket packet) override;
        void packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t server_id) override {
            m_client.m_engine.packetSend(std::move(packet), server_id);
        }
        void onRemoveConnection_clid(std::uint16_t client_id) override {
            m_client.m_engine.onRemoveConnection_clid(client_id);
        }
        Client_Addresses get_client_src_dst_ip(std::uint64_t server_id, std::uint16_t client_id) override {
            return m_client.m_engine.get_client_src_dst_ip(server_id, client_id);
        }

    private:
        Light_Client& m_client;
        std::mutex m_mutex;
        std::bitset<65536> m_seen; ///< By packet ID, for the half of the IDs around the newest.
    };

    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) override;
    void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase*, std::uint64_t) override { m_on_voice(packet); }
    void inPacket(IncomingVoiceWhisperPacket, TransmissionReceiveBase*, std::uint64_t) override {}

    void agree_on_keys(const ParameterParser& offer, Packet_Number first_encrypted);
    void send_initial(const ParameterBuilder& command);

    UDPClient& m_transport;
    const ZV_Endpoint_Both m_server;
    Identity& m_identity;
    const std::string m_nickname;
    const std::uint64_t m_channel;
    const Voice_Handler m_on_voice;
    Command_Tally& m_tally;

    std::promise<void> m_logged_in;
    std::atomic<bool> m_lost = false;
    std::uint16_t m_port = 0;
    std::uint16_t m_id = 0;
    std::uint16_t m_next_frame = 0;
    PacketHandler m_engine{m_transport, *this, 0};
    Counting_Port m_port_owner{*this};
};

} // namespace com::zentravox::bench
