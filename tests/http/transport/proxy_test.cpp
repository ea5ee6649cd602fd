/*
 * Checks requests that go through a proxy, first with the raw server in that role and then with a
 * real tinyproxy. Plain requests are handed over with their whole URL, while encrypted ones first
 * ask for a tunnel and then shake hands with the target inside it. Refused tunnels must come back
 * as proxy errors.
 */
#include "http/transport/client_fixture.hpp"

namespace com::zentravox::http {
namespace {

class Proxy : public Tls_Client_Fixture {
protected:
    Proxy() {
        options.proxy_host = "127.0.0.1";
        options.proxy_port = server.port();
    }
};

TEST_F(Proxy, GetsTheWholeUrlOfAPlainRequest) {
    get("http://target.invalid:81/list?a=1#top");
    server.accept();
    EXPECT_THAT(server.answer(ok_reply("relayed")),
                StartsWith("GET http://target.invalid:81/list?a=1 HTTP/1.1\r\nHost: target.invalid\r\n"));
    EXPECT_EQ(body(), "relayed");
}

TEST_F(Proxy, IsAskedForATunnelInWhichTheTargetMustProveItself) {
    get("https://localhost/list");
    server.accept();
    // A successful reply to CONNECT has no body whatever its Content-Length says. A client that
    // waited for 5 bytes would take them from the handshake.
    EXPECT_EQ(server.answer("HTTP/1.1 200 Established\r\nContent-Length: 5\r\n\r\n"),
              "CONNECT localhost:443 HTTP/1.1\r\nHost: localhost\r\nUser-Agent: VoxHttp/1.1\r\n\r\n");
    EXPECT_EQ(server.start_tls(identity), "localhost");
    EXPECT_THAT(server.answer(ok_reply("tunnelled")), StartsWith("GET /list HTTP/1.1\r\n"));
    EXPECT_EQ(body(), "tunnelled");
}

TEST_F(Proxy, ThatRefusesATunnelIsHeardOut) {
    const std::string refusal = "HTTP/1.1 407 Who\r\nProxy-Authenticate: Basic\r\nContent-Length: 2\r\n\r\nno";
    get("https://localhost/");
    server.accept();
    server.answer(refusal);
    const Response reply = response();
    EXPECT_EQ(reply.error, PROXY_ERROR);
    EXPECT_EQ(reply.status, 407);
    EXPECT_EQ(reply.headers.at("proxy-authenticate"), "Basic");
    EXPECT_EQ(reply.body, "no");

    test::Mailbox<RequestResponseError> outcomes;
    // The refusal comes before there is a stream to write to, so the callback gets a null stream
    // and the error.
    client->post(request_for("https://localhost/"), options, 1, "", StreamRequestTag{},
                 [&](const auto& stream, const IOResult& result) { outcomes.post(stream ? OK : result.error); });
    server.accept();
    server.answer(refusal);
    EXPECT_EQ(outcomes.next(), PROXY_ERROR);
}

TEST_F(Proxy, TinyproxyCarriesPlainAndTunnelledRequests) {
    // Holds the port number while tinyproxy starts. Both can bind it because the reservation
    // allows address reuse and never listens.
    test::Reserved_Port port;
    const test::Temp_Folder folder;
    test::write_file(folder / "settings", "Listen 127.0.0.1\nPort " + std::to_string(port.number()) + "\n");
    test::Process tinyproxy({"tinyproxy", "-d", "-c", folder / "settings"});
    // Starting the process does not mean that it listens yet, so the port is tried until a
    // connection succeeds.
    ASSERT_TRUE(test::eventually([&] { return port.is_listening(); }));
    options.proxy_port = port.number();

    get(server.url("/plain?a=1"));
    server.accept();
    // Tinyproxy turns the whole URL into a path, and its Via header shows that the request did not
    // come directly.
    EXPECT_THAT(server.answer(ok_reply("relayed")), testing::AllOf(StartsWith("GET /plain?a=1 "), HasSubstr("Via: ")));
    EXPECT_EQ(body(), "relayed");

    get(secure_url(server.port(), "/secret"));
    accept_tls();
    EXPECT_THAT(server.answer(ok_reply("tunnelled")), StartsWith("GET /secret "));
    EXPECT_EQ(body(), "tunnelled");

    const test::Reserved_Port closed;
    get(secure_url(closed.number()));
    // The proxy itself was reached, so its failure to reach the target is no CONNECT_ERROR.
    EXPECT_EQ(response().error, PROXY_ERROR);
}

} // namespace
} // namespace com::zentravox::http
