/*
 * Checks unencrypted requests byte by byte, the forms of reply that the client reads, and the
 * errors it reports. Tests of good and bad replies share a helper that reads the request, sends
 * fixed bytes and hangs up. Others leave the connection open, so that a time limit or a
 * cancellation has to end the request.
 */
#include "http/transport/client_fixture.hpp"

namespace com::zentravox::http {
namespace {

class PlainRequest : public Client_Fixture {
protected:
    /// The response when the server sends this and hangs up.
    Response response_to(const std::string& reply) {
        get(server.url());
        server.accept();
        // The request is read first, because closing a TCP socket with unread input can reset the
        // connection and lose the reply.
        server.next_request();
        if (!reply.empty()) server.send(reply);
        server.close();
        return response();
    }
};

TEST_F(PlainRequest, GetIsExactlyTheseBytesAndThenTheEndOfTheStream) {
    Request request = request_for(server.url("/list?a=1#top"));
    // Given as b, Z but expected as Z, b: headers go out sorted, with capitals first. The fragment
    // "#top" is not sent, nor is the port in Host.
    request.headers = {{"b", "2"}, {"Z", "1"}};
    client->get(request, options, collect());

    server.accept();
    // The client ends its sending side after a request with "Connection: close", yet still reads
    // the reply that follows.
    EXPECT_EQ(server.read_to_end(),
              "GET /list?a=1 HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "User-Agent: VoxHttp/1.1\r\n"
              "Connection: close\r\n"
              "Z: 1\r\n"
              "b: 2\r\n"
              "\r\n");
    server.send("HTTP/1.1 404 Not Here\r\nContent-Length: 4\r\nX-Kind: Test\r\n\r\nnone");

    const Response reply = response();
    EXPECT_EQ(reply.error, OK);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.status_message, "Not Here");
    EXPECT_EQ(reply.headers.at("x-kind"), "Test");
    EXPECT_EQ(reply.body, "none");
}

TEST_F(PlainRequest, PostAndPutAnnounceEvenAnEmptyBody) {
    // An empty user agent leaves its header out. Keep-alive lets the PUT below arrive without a
    // second accept.
    options = {.keep_alive = true, .user_agent = ""};
    const std::string common = " / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n";

    client->post(request_for(server.url("")), options, "", "text/plain", collect());
    server.accept();
    EXPECT_EQ(server.answer(ok_reply("posted")),
              "POST" + common + "Content-Type: text/plain\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(body(), "posted");

    // The explicit length keeps the null byte and what follows it.
    const std::string bytes("a\0b", 3);
    client->put(request_for(server.url()), options, std::as_bytes(std::span(bytes)), "", collect());
    EXPECT_EQ(server.answer(ok_reply("put")), "PUT" + common + "Content-Type: \r\nContent-Length: 3\r\n\r\n" + bytes);
    EXPECT_EQ(body(), "put");
}

TEST_F(PlainRequest, ReadsEveryKindOfBody) {
    const std::string text(20'000, 'x');
    // The body ends by its length, by chunks (4e20 is 20,000 in hex), by the end of the stream,
    // and by its length after two interim replies that must be skipped.
    for (const std::string& reply : {
             ok_reply(text),
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4e20\r\n" + text + "\r\n0\r\n\r\n",
             "HTTP/1.0 200 OK\r\n\r\n" + text,
             "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n" + ok_reply(text),
         }) {
        const Response answer = response_to(reply);
        EXPECT_EQ(answer.status, 200) << reply.substr(0, 50);
        // A plain comparison keeps 20,000 characters out of the failure message.
        EXPECT_TRUE(answer.body == text) << reply.substr(0, 50);
    }
}

TEST_F(PlainRequest, FailsOnWhatIsNoReply) {
    // Even a complete reply fails if more bytes follow it. The status stays 0 in each case, also
    // where a valid status line had arrived.
    const std::pair<std::string, IOResult> cases[]{
        {"", {IO_ERROR, "connection closed before the reply"}},
        {"Go away\r\n", {PROTOCOL_ERROR, "invalid constant string"}},
        {ok_reply("whole") + "more", {PROTOCOL_ERROR, "junk after message"}},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf", {PROTOCOL_ERROR, "stream ended at an unexpected time"}},
    };
    for (const auto& [reply, failure] : cases) {
        const Response answer = response_to(reply);
        EXPECT_EQ(answer.error, failure.error) << reply;
        EXPECT_EQ(answer.error_message, failure.message);
        EXPECT_EQ(answer.status, 0);
    }
}

TEST_F(PlainRequest, ReadsNoMoreThanTheLimit) {
    const std::string reply = ok_reply("body");
    // The limit covers the status line and headers as well as the body: this reply passes at its
    // full 42 bytes and fails at 41.
    options.max_reply_size = reply.size();
    EXPECT_EQ(response_to(reply).error, OK);
    --options.max_reply_size;
    EXPECT_EQ(response_to(reply).error, RESPONSE_TOO_LARGE);
}

TEST_F(PlainRequest, GivesUpOnAStalledReply) {
    options.max_request_time_seconds = 2;
    get(server.url());
    server.accept();
    // Sends 4 of the 9 announced bytes and keeps the connection open, so that only the time limit
    // can end the request.
    server.answer("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf");
    EXPECT_EQ(response().error, TIMEOUT);
}

TEST_F(PlainRequest, SaysWhyThereIsNoConnection) {
    // The port is bound but does not listen, so connecting to it is refused.
    const test::Reserved_Port closed;
    get("http://localhost:" + std::to_string(closed.number()));
    EXPECT_THAT(body(), StartsWith("CONNECT_ERROR "));

    // The server's address is an IPv4 literal, which has no IPv6 result.
    options.ip_version = Options::IPVersion::ipv6;
    get(server.url());
    EXPECT_THAT(body(), StartsWith("RESOLVE_ERROR "));
}

TEST_F(PlainRequest, ReportsOnceHoweverItsCancellationFalls) {
    constexpr int requests = 50;
    // The remainder runs from 0 to 9, so each number of turns before the cancellation comes up
    // five times.
    for (int i = 0; i < requests; ++i) {
        const RequestInAction request = get(server.url());
        // Each turn of the network thread takes the request a step further.
        for (int turn = 0; turn < i % 10; ++turn) network.run([] {});
        request.cancelRequest();
        EXPECT_EQ(response().error, CANCELED);
    }
    client.reset();
    // Completions that are still queued run before the thread ends, so an empty mailbox afterwards
    // proves that no request reported twice.
    network.drain();
    EXPECT_TRUE(responses.empty());
}

} // namespace
} // namespace com::zentravox::http
