// Any bytes as what SRTP has decrypted: voice lies inside its packet, and can be passed on to another browser.

#include "server/webrtc/media/rtp.hpp"

#include <cstdlib>

#include "server/webrtc/media/rtcp.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::webrtc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Byte_View packet(data, size);
    if (const auto voice = read_rtp_voice(packet)) {
        const auto relayed = build_rtp({}, voice->payload);
        if (is_rtcp(packet) || !relayed || is_rtcp(*relayed)) std::abort();
    }
    if (is_rtcp(packet) && size % word_size != 0) std::abort();
    if (walk_sdes(packet, [](std::uint32_t, std::uint8_t, std::string_view text) { to_bytes(bytes_of(text)); }) > size)
        std::abort();
    return 0;
}
