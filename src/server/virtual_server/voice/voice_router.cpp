/*
 * Sends a client's voice to its listeners and then offers each packet that was let through to the
 * host's decoders. Voice and whispers start alike: they take m_forwarding shared, then look up the
 * talker in the routes published last. Voice follows the audiences of the talker's channel, a
 * whisper the receivers that find_whisper_targets picks. m_mutex guards the route pointer and the
 * record of talkers, and is held for the lookup but not while sending.
 */
#include "server/virtual_server/voice/voice_router.hpp"

#include <utility>
#include <vector>

#include "audio/common/decode_manager.hpp"
#include "common/net/transmission_receive_base.hpp"
#include "common/packet/outgoing_command.hpp"
#include "common/time/custom_timing.hpp"
#include "server/net/error_reply.hpp"
#include "server/virtual_server/voice/whisper_targets.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server {
namespace {

/// A whisper that goes nowhere is answered once in sixteen frames, not fifty times a second.
bool is_in_reporting_window(const Voice_Content& voice) {
    constexpr std::uint32_t frames_between_reports = 16;
    // True when a multiple of 16 lies between voice_packet_id + 1 and voice_packet_id + frames.
    // With 3 frames, ID 14 gives 17 % 16 = 1 and reports, while IDs 11 and 17 give 14 and 4 and do
    // not.
    return (voice.frames + voice.voice_packet_id) % frames_between_reports < voice.frames;
}

} // namespace

Voice_Router::Voice_Router(std::uint64_t serverID, TransmissionReceiveBase& udp, const Clock& clock)
    : m_server_id(serverID), m_udp(udp), m_clock(clock) {}

// The listeners come first: a new talker makes the decoders call the host, which may take its time.
void Voice_Router::routeVoicePacket(const IncomingVoicePacket& packet) {
    // forward has released m_forwarding when it returns, so a slow host does not hold up close.
    if (forward(packet)) offer_to_host(packet);
}

void Voice_Router::routeWhisperPacket(const IncomingVoiceWhisperPacket& packet) {
    if (forward_whisper(packet)) offer_to_host(packet);
}

Voice_Router::Path Voice_Router::find_path(ClientID talker) {
    const std::uint64_t now = steady_milliseconds(m_clock);
    const std::lock_guard lock(m_mutex);
    const SenderRoute* sender = m_routes->find_sender(talker);
    if (!sender) return {};
    // An entry that exists is left alone, so the first time since take_last_voice stays. A talker
    // without a sender route is not recorded.
    m_last_voice.try_emplace(talker, now);
    // Both raw pointers lead into the routes. The shared pointer beside them keeps them valid
    // while another thread publishes a successor.
    return {m_routes, sender, m_routes->find_channel(sender->channel)};
}

bool Voice_Router::forward(const IncomingVoicePacket& packet) {
    // The lock comes before the lookup. The other way round, close could return while this packet
    // still followed the old routes.
    const std::shared_lock forwarding(m_forwarding);
    const auto [routes, sender, channel] = find_path(packet.getClientID());
    if (!channel) return false;

    Voice_Content voice = packet.content();
    // A native talker follows the channel's setting by itself. A browser knows nothing of it.
    if (packet.is_internal()) voice.unencrypted = channel->is_unencrypted;
    const auto stamp =
        sender->timeline->stamp({packet.getPacketID(), voice.voice_packet_id, voice.data.size()}, m_clock.now());
    OutgoingVoicePacket relayed(
        voice, Voice_Relay{.talker = sender->id, .timestamp = stamp.timestamp, .burst_marker = stamp.burst_marker});
    // For a browser this numbers the talker's stream. A UDP connection replaces it by its own next ID.
    relayed.setPacketID(packet.getPacketID());
    send_to_listeners(relayed, *sender, *channel);
    return true;
}

void Voice_Router::send_to_listeners(const OutgoingVoicePacket& packet, const SenderRoute& sender,
                                     const ChannelRoute& channel) const {
    std::vector<ClientID> batch;
    for (const auto& [transmission, listeners] : channel.audiences) {
        batch.assign(listeners.begin(), listeners.end());
        std::erase_if(batch, [&](ClientID listener) { return listener == sender.id || sender.isMutedBy(listener); });
        if (!batch.empty()) transmission->relay_voice(packet, batch, m_server_id);
    }
}

bool Voice_Router::forward_whisper(const IncomingVoiceWhisperPacket& packet) {
    const std::shared_lock forwarding(m_forwarding);
    const auto [routes, sender, channel] = find_path(packet.getClientID());
    if (!channel) return false;

    const Voice_Content voice = packet.content();
    const auto [receivers, candidates_seen] = find_whisper_targets(*routes, *sender, packet);
    // The limit is read once, so that the test and the text agree if it changes meanwhile. With a
    // limit of 5, 4 receivers pass and 5 do not; with the initial 0 every whisper is refused.
    if (const std::uint32_t limit = m_forced_silence_limit; receivers.size() >= limit) {
        if (is_in_reporting_window(voice)) {
            complain(sender->id, Error::too_many_whisper_targets,
                     concat("Targeted: ", receivers.size(),
                            ", allowed by VIRTUALSERVER_MIN_CLIENTS_IN_CHANNEL_BEFORE_FORCED_SILENCE: ", limit));
        }
        return false;
    }
    if (!candidates_seen && is_in_reporting_window(voice)) {
        complain(sender->id, Error::no_whisper_targets_found);
        return false;
    }
    m_udp.relay_voice({voice, Voice_Relay{.talker = sender->id, .whisper = true}}, receivers, m_server_id);
    return true;
}

void Voice_Router::complain(ClientID sender, Error error, std::string_view detail) const {
    const auto text = net::error_reply(error, detail).getResult();
    m_udp.packetSend(std::make_unique<OutgoingCommandPacket>(Role::server, text, sender), m_server_id);
}

void Voice_Router::offer_to_host(const IncomingVoicePacket& packet) const {
    if (DecodeManager* decoders = m_decoders) decoders->add_sound_data(m_server_id, packet, {.valid = true});
}

std::shared_ptr<const VoiceRoutes> Voice_Router::routes() const {
    const std::lock_guard lock(m_mutex);
    return m_routes;
}

// The routes must not be null, since find_path follows the pointer untested. Packets under way
// keep the old routes alive through their Path.
void Voice_Router::publish(std::shared_ptr<const VoiceRoutes> routes) {
    // Swapped, so that the old routes are freed outside the lock.
    const std::lock_guard lock(m_mutex);
    m_routes.swap(routes);
}

void Voice_Router::close() {
    // Empty routes go out first, so that later packets find no sender. The exclusive lock is then
    // granted once the earlier packets have let go of theirs.
    publish(std::make_shared<VoiceRoutes>());
    const std::lock_guard wait(m_forwarding);
}

Voice_Router::Last_Voice Voice_Router::take_last_voice() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_last_voice, {});
}

} // namespace com::zentravox::server
