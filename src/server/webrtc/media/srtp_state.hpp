#pragma once

#include <srtp2/srtp.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

#include "base/c_handle.hpp"
#include "server/webrtc/media/srtp_keys.hpp"
#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

/// Keeps libsrtp initialised. One exists at a time, and outlives every `Strp_State`.
class Srtp_Library {
public:
    Srtp_Library() { srtp_init(); }
    Srtp_Library(const Srtp_Library&) = delete;
    Srtp_Library& operator=(const Srtp_Library&) = delete;
    ~Srtp_Library() { srtp_shutdown(); }
};

/// The protection of one browser's RTP and RTCP, in both directions. Any thread may use it.
class Strp_State {
public:
    /// A direction that libsrtp cannot set up refuses every packet.
    explicit Strp_State(Srtp_Keys keys);

    /// These work in place, and answer whether the packet is fit for use.
    bool protect(Packet& packet);
    bool unprotect(Packet& packet);

    srtp_err_status_t last_status() const { return m_last_status; }

private:
    using Context = C_Handle<std::remove_pointer_t<srtp_t>, srtp_dealloc>;
    using Transform = srtp_err_status_t(srtp_t, void* packet, int* size);

    static Context create(Srtp_Profile profile, srtp_ssrc_type_t direction, Srtp_Keys::Material& key);
    srtp_err_status_t apply(Transform& transform, const Context& context, Packet& packet, std::size_t growth);
    void limit_inbound_streams(std::uint32_t ssrc);

    std::mutex m_outbound_mutex;
    const Context m_outbound;

    std::mutex m_inbound_mutex;
    const Context m_inbound;
    std::vector<std::uint32_t> m_inbound_streams; ///< The oldest first.

    std::atomic<srtp_err_status_t> m_last_status = srtp_err_status_ok;
};

} // namespace com::zentravox::server::webrtc
