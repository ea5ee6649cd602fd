// A series of datagrams, each behind its sender, delay and length: what is joined is one whole hello within the limit,
// and what is answered is one HelloVerifyRequest, no larger than the datagram. Senders of odd ports have sessions,
// since no input forges a cookie.

#include <cstdlib>

#include "server/webrtc/dtls/hello_assembler.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::webrtc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t headers_size = 25;
    constexpr std::size_t smallest_believed = 150;

    constexpr std::size_t verify_request_size = 13 + 12 + 3 + 32;
    static Random random{{}};
    static Dtls_Cookies cookies{random};

    Hello_Assembler assembler{cookies};
    Clock::time_point now;
    for (Byte_Reader input({data, size}); !input.at_end();) {
        const auto peer = *ZV_Endpoint_Both::parse("192.0.2.1", input.byte());
        now += input.byte() * std::chrono::milliseconds(10);
        const Bytes datagram = to_bytes(input.take(input.big_endian<std::uint16_t>()));
        is_client_hello(datagram);

        const bool is_known = peer.get_port() % 2 == 1;
        const auto [is_fragment, hello, verify_request] = assembler.add(peer, datagram, now, is_known);
        const bool is_amplified = verify_request && verify_request->size() > datagram.size();
        if (verify_request && (is_known || verify_request->size() != verify_request_size || is_amplified)) std::abort();
        if (!hello) continue;
        if (hello->size() > headers_size + Hello_Assembler::largest_hello) std::abort();
        if (is_client_hello(*hello) != (hello->size() >= smallest_believed)) std::abort();
        if (assembler.add(peer, *hello, now, is_known).is_fragment) std::abort();
    }
    return 0;
}
