// Any bytes as a server's reply: the first byte is the size of the reads. Buffered and streamed, it must read the same.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/core/http_header.hpp"
#include "http/core/response_parser.hpp"

namespace {

using namespace com::zentravox::http;

/// Hands over the reply piece by piece, and then the end of the stream, for as long as the parser wants more.
IOResult feed(Response_Parser& parser, std::string_view reply, std::size_t read_size) {
    for (;;) {
        const std::string piece(reply.substr(0, read_size));
        reply.remove_prefix(piece.size());
        const IOResult result = parser.parse(piece);
        if (!result.ok() || parser.message_complete()) return result;
        if (piece.empty()) std::abort(); // The client would read from a closed connection for ever.
    }
}

std::string read_out(Streamed_Body& body, std::size_t read_size) {
    std::string all;
    std::string buffer(read_size, '\0');
    while (body.has_pending()) {
        body.begin_read(std::as_writable_bytes(std::span(buffer)));
        all.append(buffer, 0, body.end_read());
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t read_size = data[0] + 1U;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);

    for (const auto kind : {Response_Parser::Answer_To::request, Response_Parser::Answer_To::tunnel_request}) {
        Streamed_Body body;
        Response_Parser buffered(kind);
        Response_Parser streamed(kind, &body);
        if (feed(buffered, reply, read_size) != feed(streamed, reply, read_size)) std::abort();
        if (buffered.response().body != read_out(body, read_size)) std::abort();
        buffered.get_keep_alive_params();
    }
    HttpHeader(reply).lower_last_item();
    return 0;
}
