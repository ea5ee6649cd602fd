// The voice of a logged-in browser: Opus in SRTP on its side, voice packets on the virtual server's.

#include <array>
#include <utility>

#include <zentravox/types.h>

#include "server/webrtc/media/rtcp.hpp"
#include "server/webrtc/session/full_session.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr std::size_t smallest_relayed_frame = 4;
constexpr std::uint32_t samples_per_frame = 960;

/// One Opus frame of 20 ms without data.
constexpr std::array<std::uint8_t, 1> empty_frame{0xf8};

} // namespace

void Full_Session::onConnected() {
    if (m_has_srtp) return;
    m_srtp = makeSrtpState();
    m_has_srtp = m_srtp != nullptr;
}

void Full_Session::sendVoice(const OutgoingVoicePacket& packet) {
    const Byte_View frame = packet.getVoiceData();
    const bool is_opus = packet.getCodec() == CODEC_OPUS_VOICE || packet.getCodec() == CODEC_OPUS_MUSIC;
    if (!is_opus || frame.size() < smallest_relayed_frame) return;

    const Voice_Relay& relay = packet.relay();
    const bool begins_burst = relay.burst_marker != 0;
    if (begins_burst) {
        // The packet that ended the last burst had a number but no voice. The browser must not take it for lost.
        const auto frames_since = static_cast<std::uint16_t>(packet.getPacketID() - relay.burst_marker);
        sendRtp({true, relay.talker, relay.burst_marker, relay.timestamp - samples_per_frame * frames_since},
                empty_frame);
    }
    sendRtp({begins_burst, relay.talker, packet.getPacketID(), relay.timestamp}, frame);
}

void Full_Session::sendStreamAliasReports(std::span<const Stream_Alias> talkers) {
    for (Packet& report : buildStreamAliasReports(talkers)) sendMedia(std::move(report));
}

void Full_Session::receiveMedia(Byte_View datagram) {
    Packet packet = to_bytes(datagram);
    if (!m_has_srtp || !m_srtp->unprotect(packet) || is_rtcp(packet)) return;
    if (const auto voice = read_rtp_voice(packet)) receiveVoice(*voice);
}

void Full_Session::receiveVoice(const Rtp_Voice& voice) {
    const Voice_Content content{.data = voice.payload,
                                .voice_packet_id = voice.sequence_number,
                                .codec = CODEC_OPUS_MUSIC,
                                .unencrypted = true};
    OutgoingVoicePacket as_a_client_sends_it(content, m_client_id);
    as_a_client_sends_it.setPacketID(voice.sequence_number);

    IncomingVoicePacket packet(Role::server, to_bytes(as_a_client_sends_it.getPacketData()), route());
    packet.mark_internal();
    server().deliver(std::move(packet));
}

void Full_Session::sendRtp(const Rtp_Header& header, Byte_View payload) {
    if (auto packet = build_rtp(header, payload)) sendMedia(std::move(*packet));
}

void Full_Session::sendMedia(Packet packet) {
    if (!is_closed() && !is_finishing() && m_has_srtp && m_srtp->protect(packet))
        server().send(route(), std::move(packet));
}

} // namespace com::zentravox::server::webrtc
