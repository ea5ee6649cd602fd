/*
 * Runs Http_Client against a raw server on the loopback address. Requests are queued from the
 * test, the client works on the network thread, and the test plays the server step by step: it
 * accepts, answers, and then takes the reply from a mailbox that the callback fills. What answer
 * returns is the request as the server read it, so its exact bytes can be compared.
 */
#include "http/native/http_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/support/certificates.hpp"
#include "http/support/network.hpp"
#include "http/support/raw_server.hpp"
#include "support/wait.hpp"

namespace com::zentravox::native_http {
namespace {

using test::ok_reply;
using testing::StartsWith;

class RequestQueue : public testing::Test {
protected:
    static constexpr std::uint32_t time_limit = 60;

    Http_Client::Callback collect() {
        return [this](const Http_Reply& reply) { replies.post(reply); };
    }

    bool get(const std::string& path = "/") { return client.get(server.url(path), {}, collect()); }
    // Waits for the next callback. If none comes, value() throws and the test fails there.
    Http_Reply reply() { return replies.next().value(); }

    test::Certificate_Store store;
    test::Raw_Server server;
    test::Mailbox<Http_Reply> replies;
    test::Network_Thread network;
    // Declared last and so destroyed first, while the network thread and the mailbox that its
    // callbacks use still exist.
    Http_Client client{network.io(), time_limit};
};

TEST_F(RequestQueue, SendsOneRequestAfterTheOtherOnOneConnection) {
    EXPECT_TRUE(client.get(server.url("/1"), {{"b", "1"}, {"a", "2"}, {"a", "3"}}, collect()));
    EXPECT_TRUE(client.post(server.url("/2"), {}, "posted", "text/plain", collect()));
    EXPECT_TRUE(client.put(server.url("/3"), {}, "put", "text/html", collect()));

    const std::string common = " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VoxHttp/1.1\r\nConnection: keep-alive\r\n";
    // One accept serves all three requests, which shows that they share a connection.
    server.accept();
    // The headers go out sorted by name, and of the two values given for "a" the first, 2, is the
    // one sent.
    EXPECT_EQ(server.answer(ok_reply("one")), "GET /1" + common + "a: 2\r\nb: 1\r\n\r\n");
    EXPECT_EQ(server.answer(ok_reply("two")),
              "POST /2" + common + "Content-Type: text/plain\r\nContent-Length: 6\r\n\r\nposted");
    EXPECT_EQ(server.answer("HTTP/1.1 404 Not Here\r\nContent-Length: 0\r\n\r\n"),
              "PUT /3" + common + "Content-Type: text/html\r\nContent-Length: 3\r\n\r\nput");

    EXPECT_EQ(reply().get_body(), "one");
    EXPECT_EQ(reply().get_body(), "two");
    const Http_Reply missing = reply();
    // A 404 is still a handled request: the flag tells whether a reply came through, not whether
    // the server was content.
    EXPECT_TRUE(missing.request_handled());
    EXPECT_EQ(missing.get_http_status(), 404U);
    EXPECT_EQ(missing.get_http_status_message(), "Not Here");
}

TEST_F(RequestQueue, RefusesABadUrlAndAnEmptyCallback) {
    EXPECT_FALSE(client.get("no address", {}, collect()));
    EXPECT_FALSE(client.get("http://host:port/", {}, collect()));
    EXPECT_FALSE(client.get(server.url(), {}, nullptr));
}

TEST_F(RequestQueue, ReportsAFailureWithItsDetail) {
    get();
    server.accept();
    // The reply itself is whole and valid, but bytes that follow it on the connection turn it into
    // a failure.
    server.answer(ok_reply("") + "junk");
    const Http_Reply failed = reply();
    EXPECT_FALSE(failed.request_handled());
    EXPECT_EQ(failed.get_request_error(), "PROTOCOL_ERROR: junk after message");
}

TEST_F(RequestQueue, StopsReadingAtItsLimitWhateverLengthIsAnnounced) {
    // The limit is 1000 bytes, and the head together with 1000 body bytes exceeds it. The server
    // sends no more than that, so the client must give up without waiting for the announced rest.
    client = Http_Client(Globals(), network.io(), Proxy(), time_limit, /*max_reply_size=*/1000);
    get();
    server.accept();
    server.answer("HTTP/1.1 200 OK\r\nContent-Length: 900000000000000\r\n\r\n" + std::string(1000, 'x'));
    EXPECT_EQ(reply().get_request_error(), "RESPONSE_TOO_LARGE");
}

TEST_F(RequestQueue, UsesAProxyOnlyIfItHasHostAndPort) {
    const std::pair<Proxy, std::string> cases[]{
        {{"127.0.0.1", server.port()}, "GET http://"}, {{"127.0.0.1", 0}, "GET / "}, {{"", 8080}, "GET / "}};
    // Through a proxy the request line carries the full URL, otherwise just the path. The test
    // server also plays the proxy, so all three cases reach it.
    for (const auto& [proxy, request] : cases) {
        client = Http_Client(network.io(), proxy, time_limit);
        get();
        // Each round has a new client with a connection of its own, which must be accepted anew.
        server.accept();
        EXPECT_THAT(server.answer(ok_reply("")), StartsWith(request));
        EXPECT_TRUE(reply().request_handled());
    }
}

TEST_F(RequestQueue, CancellingReportsOnlyTheRequestInFlight) {
    // On the network thread, and before there is a connection: the report is due at once, while the queue is locked.
    network.run([this] {
        // The first request is in flight and the other two wait behind it. Those two are dropped
        // without a callback: had they reported, their replies would be in the mailbox ahead of
        // the one for /next.
        for (int i = 0; i < 3; ++i) get("/dropped");
        client.cancel_all_requests();
    });
    EXPECT_EQ(reply().get_request_error(), "CANCELED");

    get("/next");
    server.accept();
    EXPECT_THAT(server.answer(ok_reply("next")), StartsWith("GET /next "));
    EXPECT_EQ(reply().get_body(), "next");
}

TEST_F(RequestQueue, FinalizingReportsNothingMore) {
    get();
    get();
    server.accept();
    // Reads the first request without answering it, so that finalize meets one request in flight
    // and one still queued.
    server.next_request();
    client.finalize();
    EXPECT_FALSE(get());
    // Lets the network thread finish its pending work. Without this the mailbox might be empty
    // merely because a report is still on its way.
    network.drain();
    EXPECT_TRUE(replies.empty());
}

} // namespace
} // namespace com::zentravox::native_http
