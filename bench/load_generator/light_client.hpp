#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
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

/// A client with a socket and a packet engine of its own, and nothing else: no mirror, no codec, no sound.
class Light_Client final : private SCBody {
public:
    using Voice_Handler = std::function<void(const IncomingVoicePacket&)>;

    /// Returns when it has logged in, and throws if it cannot.
    Light_Client(UDPClient& transport, const ZV_Endpoint_Both& server, Identity& identity, std::string nickname,
                 std::uint64_t channel, Voice_Handler on_voice);
    ~Light_Client() override { m_transport.removeOwnerPorts(&m_engine); }

    std::uint16_t port() const { return m_port; }
    bool is_lost() const { return m_lost; }

    /// Sends one encrypted frame.
    void talk(Byte_View frame);

private:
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

    std::promise<void> m_logged_in;
    std::atomic<bool> m_lost = false;
    std::uint16_t m_port = 0;
    std::uint16_t m_id = 0;
    std::uint16_t m_next_frame = 0;
    PacketHandler m_engine{m_transport, *this, 0};
};

} // namespace com::zentravox::bench
