#pragma once

#include <cstdint>
#include <optional>

#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

inline constexpr std::size_t rtp_header_size = 12;
inline constexpr std::size_t rtp_ssrc_offset = 8;

struct Rtp_Header {
    bool marker = false;
    std::uint16_t talker = 0; ///< The SSRC.
    std::uint16_t sequence_number = 0;
    std::uint32_t timestamp = 0;
};

/// An RTP packet of Opus, or nothing if it would leave no room for SRTP's tag.
std::optional<Packet> build_rtp(const Rtp_Header& header, Byte_View payload);

struct Rtp_Voice {
    std::uint16_t sequence_number;
    Byte_View payload;
};

/// The Opus frame of an RTP packet, provided that its audio level (RFC 6464) tells of speech.
std::optional<Rtp_Voice> read_rtp_voice(Byte_View packet);

} // namespace com::zentravox::server::webrtc
