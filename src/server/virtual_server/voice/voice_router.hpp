#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "base/clock.hpp"
#include "common/errors/error.hpp"
#include "common/packet/incoming_voice.hpp"
#include "common/packet/outgoing_voice.hpp"
#include "server/virtual_server/voice/voice_routes.hpp"

namespace com::zentravox {
class DecodeManager;
}

namespace com::zentravox::server {

/// Forwards the voice of one virtual server, on the threads that received it.
///
/// It knows only the published routes, and never takes the server lock: voice flows while the host sits in a callback.
class Voice_Router {
public:
    /// For each talker, when its first packet came, in milliseconds of the steady clock.
    using Last_Voice = std::unordered_map<ClientID, std::uint64_t>;

    /// @param udp  Carries all whispers, which web clients do not get. It must live until `close`.
    Voice_Router(std::uint64_t serverID, TransmissionReceiveBase& udp, const Clock& clock);

    void routeVoicePacket(const IncomingVoicePacket& packet);
    void routeWhisperPacket(const IncomingVoiceWhisperPacket& packet);

    std::shared_ptr<const VoiceRoutes> routes() const;
    void publish(std::shared_ptr<const VoiceRoutes> routes);

    /// Drops all routes, and waits for the packets that still follow them.
    void close();

    /// Who has talked since the last call.
    Last_Voice take_last_voice();

    void setDecodeManager(DecodeManager* decoders) { m_decoders = decoders; }

    /// A whisper with this many receivers, or more, is refused.
    void set_forced_silence_limit(std::uint32_t limit) { m_forced_silence_limit = limit; }

private:
    /// The routes that one packet follows.
    struct Path {
        std::shared_ptr<const VoiceRoutes> routes{};
        const SenderRoute* sender = nullptr;
        const ChannelRoute* channel = nullptr; ///< Null if the packet is to be dropped.
    };

    Path find_path(ClientID talker);

    /// These answer whether the packet was let through.
    bool forward(const IncomingVoicePacket& packet);
    bool forward_whisper(const IncomingVoiceWhisperPacket& packet);

    void send_to_listeners(const OutgoingVoicePacket& packet, const SenderRoute& sender,
                           const ChannelRoute& channel) const;
    void complain(ClientID sender, Error error, std::string_view detail = {}) const;
    void offer_to_host(const IncomingVoicePacket& packet) const;

    const std::uint64_t m_server_id;
    TransmissionReceiveBase& m_udp;
    const Clock& m_clock;
    std::atomic<DecodeManager*> m_decoders = nullptr;
    std::atomic<std::uint32_t> m_forced_silence_limit = 0;

    /// Held shared while a packet is forwarded. Only `close` ever waits for it.
    std::shared_mutex m_forwarding;

    mutable std::mutex m_mutex;
    std::shared_ptr<const VoiceRoutes> m_routes = std::make_shared<VoiceRoutes>();
    Last_Voice m_last_voice;
};

} // namespace com::zentravox::server
