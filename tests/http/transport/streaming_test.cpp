/*
 * Checks request bodies that are written in pieces and response bodies that are read in pieces.
 * The helpers turn each asynchronous step into a blocking one by waiting on a local mailbox, so a
 * test can alternate between the client's stream and the server. Keep-alive is on, so a connection
 * that closes does so because of the stream or the reply.
 */
#include "http/transport/client_fixture.hpp"

namespace com::zentravox::http {
namespace {

class Streaming : public Client_Fixture {
protected:
    Streaming() { options.keep_alive = true; }

    std::shared_ptr<RequestStream> begin_post(std::uint64_t length) {
        // The callback holds a reference to this mailbox, so the function must not return before
        // the stream has come.
        test::Mailbox<std::shared_ptr<RequestStream>> streams;
        client->post(request_for(server.url()), options, length, "text/plain", StreamRequestTag{},
                     [&](const auto& stream, const IOResult&) { streams.post(stream); });
        server.accept();
        return streams.next().value();
    }

    std::shared_ptr<StreamedResponse> begin_get(const std::string& beginning_of_reply) {
        test::Mailbox<std::shared_ptr<StreamedResponse>> streams;
        client->get(request_for(server.url()), options, StreamResponseTag{},
                    [&](const auto& stream) { streams.post(stream); });
        server.accept();
        // The stream is handed over once the head of the reply is in, while the body may still be
        // incomplete.
        server.answer(beginning_of_reply);
        return streams.next().value();
    }

    static RequestResponseError write(RequestStream& stream, std::string_view data) {
        test::Mailbox<IOResult> results;
        stream.write(data, [&](const IOResult& result) { results.post(result); });
        return results.next().value().error;
    }

    /// The bytes of one read, or the name of its error.
    static std::string read(StreamedResponse& stream, std::size_t room) {
        // The buffer is filled after the call returns, so it has to live until the result arrives.
        std::string buffer(room, '\0');
        test::Mailbox<std::string> results;
        stream.read_from_body(std::span(buffer), [&](std::size_t count, const IOResult& result) {
            results.post(result.ok() ? buffer.substr(0, count) : RequestResponseError_to_string(result.error));
        });
        return results.next().value();
    }
};

TEST_F(Streaming, SendsABodyInPieces) {
    const auto stream = begin_post(10);
    EXPECT_THAT(server.next_head(), HasSubstr("\r\nContent-Length: 10\r\n"));
    EXPECT_EQ(write(*stream, "0123"), OK);
    EXPECT_EQ(write(*stream, "456789"), OK);
    stream->receive_response(collect());
    // Asking for the response ends the body. This write is refused, and the server sees only the
    // ten bytes.
    EXPECT_EQ(write(*stream, "!"), STATE_ERROR);

    // "Connection: close" makes the client hang up. Without it, the read to the end below would
    // wait on a connection that is kept.
    server.send(ok_reply("thanks", "Connection: close\r\n"));
    EXPECT_EQ(body(), "thanks");
    EXPECT_EQ(server.read_to_end(), "0123456789");
}

TEST_F(Streaming, RefusesABodyOfAnotherLengthThanAnnounced) {
    const auto too_long = begin_post(3);
    // Four bytes do not fit into three, so none is sent. That ends the stream, and even "two",
    // which would fit, is then canceled.
    EXPECT_EQ(write(*too_long, "four"), INVALID_REQUEST);
    EXPECT_EQ(write(*too_long, "two"), CANCELED);
    // What the server got ends with the blank line after the headers.
    EXPECT_THAT(server.read_to_end(), testing::EndsWith("\r\n\r\n"));

    const auto too_short = begin_post(3);
    EXPECT_EQ(write(*too_short, "ab"), OK);
    // One of the three bytes is missing, which shows only when the response is asked for.
    too_short->receive_response(collect());
    EXPECT_EQ(response().error, INVALID_REQUEST);
}

TEST_F(Streaming, StreamsBothWays) {
    const auto request = begin_post(2);
    EXPECT_EQ(write(*request, "in"), OK);
    test::Mailbox<std::shared_ptr<StreamedResponse>> streams;
    request->receive_streamed_response([&](const auto& stream) { streams.post(stream); });
    server.answer(ok_reply("out"));
    EXPECT_EQ(read(*streams.next().value(), 100), "out");
}

TEST_F(Streaming, ReadsABodyInFullBuffersAndThenReusesTheConnection) {
    const auto stream = begin_get("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n");
    EXPECT_EQ(stream->status, 200);
    // Takes four of the six bytes and leaves "ef" for the next read. A read with no room returns
    // at once and uses up nothing.
    EXPECT_EQ(read(*stream, 4), "abcd");
    EXPECT_EQ(read(*stream, 0), "");

    // Must be sent before the next read, which waits for a full buffer and has only two bytes so
    // far.
    server.send("5\r\nghijk\r\n0\r\nChecksum: 7\r\n\r\n");
    // "efgh" spans both chunks, "ijk" is short because the body ends, and further reads stay empty
    // without an error.
    for (const char* piece : {"efgh", "ijk", "", ""}) EXPECT_EQ(read(*stream, 4), piece);
    // The trailer after the last chunk joins the headers that the stream already has.
    EXPECT_EQ(stream->headers.at("checksum"), "7");

    get(server.url());
    server.answer(ok_reply("reused"));
    EXPECT_EQ(body(), "reused");
}

TEST_F(Streaming, ReportsABodyThatBreaksOff) {
    const auto stream = begin_get("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf");
    server.close();
    // The four bytes that did arrive are not handed out: the read reports only the error.
    EXPECT_EQ(read(*stream, 9), "PROTOCOL_ERROR");
    EXPECT_EQ(read(*stream, 9), "CANCELED");
}

TEST_F(Streaming, ClosesTheConnectionOfAStreamThatIsDropped) {
    // Nobody keeps the returned pointer, so the stream dies here. The rest of its body was never
    // read, so the connection cannot serve another request.
    begin_get("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf");
    EXPECT_EQ(server.read_to_end(), "");
    begin_post(9);
    EXPECT_THAT(server.read_to_end(), StartsWith("POST"));
}

} // namespace
} // namespace com::zentravox::http
