#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/net/stream_alias.hpp"
#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

/// Whether a packet is a whole RTCP compound, which begins with a report, and not RTP.
bool is_rtcp(Byte_View packet);

Packet build_sender_report(const Stream_Alias& talker);

/// A sender report for each talker, then a description whose CNAME is its client ID. Each packet leaves room for SRTCP.
std::vector<Packet> buildStreamAliasReports(std::span<const Stream_Alias> talkers);

using Sdes_Visitor = std::function<void(std::uint32_t ssrc, std::uint8_t item_type, std::string_view text)>;

/// Visits the items of the source description at the front of `packets`, and answers where the next packet begins.
std::size_t walk_sdes(Byte_View packets, const Sdes_Visitor& visit);

std::string_view sdes_item_name(std::size_t item_type);

} // namespace com::zentravox::server::webrtc
