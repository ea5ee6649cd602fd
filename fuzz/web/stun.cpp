// Any bytes as a STUN message, and as the inside of one with a sound header and fingerprint: responses are sound too.

#include <cstdlib>

#include <boost/crc.hpp>

#include "server/webrtc/stun/stun_message.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::webrtc;

namespace {

Packet framed(Byte_View attributes) {
    Packet message;
    Byte_Writer writer(message);
    // The length counts the fingerprint's 8 bytes ahead of time, since the checksum covers this
    // field: 12 bytes of attributes give 20.
    writer.big_endian<std::uint16_t>(1).big_endian(static_cast<std::uint16_t>(attributes.size() + 8));
    writer.big_endian(0x2112a442U).bytes(Bytes(12)).bytes(attributes);
    boost::crc_32_type crc;
    // Covers everything before the fingerprint, so it is taken before that is written.
    crc.process_bytes(message.data(), message.size());
    writer.big_endian(0x80280004U).big_endian<std::uint32_t>(crc.checksum() ^ 0x5354554e);
    return message;
}

void answer(Byte_View datagram) {
    const auto message = Stun_Message::parse(datagram, false);
    if (!message) return;
    // Every user fragment is known here, and is answered with itself.
    const auto error = message->check([](std::string_view user_fragment) { return std::string(user_fragment); });
    const Packet response = error ? message->error_response(*error, "key")
                                  : message->success_response(*ZV_Endpoint_Both::parse("::1", 1), "key");
    // Whether it tells of an error or a success, the answer must parse in turn and count as a
    // response.
    const auto parsed = Stun_Message::parse(response, true);
    if (!parsed || !parsed->is_response()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    answer({data, size});
    // With a sound frame around them, the same bytes are read as attributes.
    answer(framed({data, size}));
    return 0;
}
