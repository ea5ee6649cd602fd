#include "server/webrtc/media/srtp_state.hpp"

#include <arpa/inet.h>

#include <algorithm>

#include "server/webrtc/media/rtcp.hpp"
#include "server/webrtc/media/rtp.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr std::size_t rtcp_ssrc_offset = 4;

/// SRTCP's index and tag. SRTP adds less.
constexpr std::size_t longest_trailer = 14;

constexpr std::size_t most_inbound_streams = 16;

std::uint32_t ssrc_of(const Packet& packet, bool is_control) {
    return load_big_endian<std::uint32_t>(&packet[is_control ? rtcp_ssrc_offset : rtp_ssrc_offset]);
}

} // namespace

Strp_State::Strp_State(Srtp_Keys keys)
    : m_outbound(create(keys.profile, ssrc_any_outbound, keys.server)),
      m_inbound(create(keys.profile, ssrc_any_inbound, keys.client)) {}

bool Strp_State::protect(Packet& packet) {
    if (packet.size() < rtp_header_size) return false;
    const bool is_control = is_rtcp(packet);
    Transform& transform = is_control ? srtp_protect_rtcp : srtp_protect;

    const std::lock_guard lock(m_outbound_mutex);
    srtp_err_status_t status = apply(transform, m_outbound, packet, longest_trailer);
    if (status == srtp_err_status_replay_fail || status == srtp_err_status_replay_old) {
        // The numbering of this talker has begun anew, as when its client ID has passed to another.
        srtp_remove_stream(m_outbound.get(), htonl(ssrc_of(packet, is_control)));
        status = apply(transform, m_outbound, packet, longest_trailer);
    }
    return status == srtp_err_status_ok;
}

bool Strp_State::unprotect(Packet& packet) {
    if (packet.size() < rtp_header_size) return false;
    const bool is_control = is_rtcp(packet);
    const std::uint32_t ssrc = ssrc_of(packet, is_control);

    const std::lock_guard lock(m_inbound_mutex);
    if (apply(is_control ? srtp_unprotect_rtcp : srtp_unprotect, m_inbound, packet, 0) != srtp_err_status_ok)
        return false;
    limit_inbound_streams(ssrc);
    return true;
}

Strp_State::Context Strp_State::create(Srtp_Profile profile, srtp_ssrc_type_t direction, Srtp_Keys::Material& key) {
    srtp_policy_t policy{};
    policy.ssrc.type = direction;
    policy.key = key.data();
    const auto number = static_cast<srtp_profile_t>(profile);
    srtp_t context = nullptr;
    const bool created = srtp_crypto_policy_set_from_profile_for_rtp(&policy.rtp, number) == srtp_err_status_ok &&
                         srtp_crypto_policy_set_from_profile_for_rtcp(&policy.rtcp, number) == srtp_err_status_ok &&
                         srtp_create(&context, &policy) == srtp_err_status_ok;
    return Context(created ? context : nullptr);
}

srtp_err_status_t Strp_State::apply(Transform& transform, const Context& context, Packet& packet, std::size_t growth) {
    if (!context) return m_last_status = srtp_err_status_no_ctx;
    int size = static_cast<int>(packet.size());
    packet.resize(packet.size() + growth);
    const srtp_err_status_t status = transform(context.get(), packet.data(), &size);
    packet.resize(static_cast<std::size_t>(size));
    return m_last_status = status;
}

/// libsrtp keeps a stream for every SSRC that it has seen, and the browser chooses them.
void Strp_State::limit_inbound_streams(std::uint32_t ssrc) {
    if (std::ranges::count(m_inbound_streams, ssrc) != 0) return;
    m_inbound_streams.push_back(ssrc);
    if (m_inbound_streams.size() <= most_inbound_streams) return;
    srtp_remove_stream(m_inbound.get(), htonl(m_inbound_streams.front()));
    m_inbound_streams.erase(m_inbound_streams.begin());
}

} // namespace com::zentravox::server::webrtc
