/*
 * Checks encrypted requests, against "openssl s_server" for real handshakes and large files, and
 * against the raw server where the order of steps matters. The tests cover whom the client trusts,
 * how it tells a finished body from one cut short, and what becomes of a connection that is
 * reused, closed or cancelled.
 */
#include <random>

#include "http/transport/client_fixture.hpp"

namespace com::zentravox::http {
namespace {

class Tls : public Tls_Client_Fixture {
protected:
    /// What a GET of "/file" from "openssl s_server" comes to.
    std::string fetch_from_openssl(const std::filesystem::path& certificate, const std::string& version = "-tls1_2") {
        // "env -C" sets the folder from which -WWW serves its files. Port 0 lets the system
        // choose, and security level 0 lets OpenSSL offer TLS 1.1 for the test that needs it.
        test::Process openssl({"env", "-C", files.path(), "openssl", "s_server", "-WWW", "-accept", "127.0.0.1:0",
                               "-cert", certificate, version, "-cipher", "DEFAULT@SECLEVEL=0"});
        std::string line;
        while (!line.starts_with("ACCEPT ")) line = openssl.read_line().value();
        get(secure_url(static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1))), "/file"));
        return body();
    }

    test::Temp_Folder files;
};

TEST_F(Tls, CarriesALargeBodyFromATrustedServer) {
    std::string contents(1 << 20, '\0');
    // The generator has its default seed, so the bytes are the same in each run.
    std::ranges::generate(contents, [random = std::minstd_rand()]() mutable { return static_cast<char>(random()); });
    test::write_file(files / "file", contents);
    const std::string received = fetch_from_openssl(identity);
    EXPECT_TRUE(received == contents) << received.substr(0, 100);
}

TEST_F(Tls, RefusesAWrongNameAnUnknownAuthorityAndAnOldVersion) {
    // In the words of mbedtls, or as the status of SecureTransport.
    const auto unverified = AnyOf(StartsWith("SSL_ERROR X509 - Certificate verification failed"), "SSL_ERROR -9807");
    // The authority is trusted here, and only the name is wrong. In the next case the name is
    // right, but the authority is not in the store.
    EXPECT_THAT(fetch_from_openssl(authority.issue("elsewhere")), unverified);
    EXPECT_THAT(fetch_from_openssl(test::Certificate_Authority().issue("localhost")), unverified);
    EXPECT_THAT(
        fetch_from_openssl(identity, "-tls1_1"),
        AnyOf(StartsWith("SSL_ERROR SSL - Handshake protocol not within min/max boundaries"), "SSL_ERROR -9800"));
}

TEST_F(Tls, SendsABodyOfManyRecords) {
    // A TLS record holds at most 16,384 bytes, so this body needs at least three.
    const std::string upload(40'000, 'u');
    client->post(request_for(secure_url(server.port())), options, upload, "text/plain", collect());
    accept_tls();
    EXPECT_TRUE(server.answer(ok_reply("got it")).ends_with("\r\n\r\n" + upload));
    EXPECT_EQ(body(), "got it");
    // Nor was one sent between the request and its reply.
    EXPECT_EQ(server.read_to_end(), "no close notification");
}

TEST_F(Tls, TakesOnlyTheCloseNotificationForTheEndOfABody) {
    get(secure_url(server.port()));
    accept_tls();
    // With neither a length nor chunks, only the end of the stream ends this body, and a bare
    // hang-up could as well be a cut.
    server.answer("HTTP/1.1 200 OK\r\n\r\nwhole");
    server.send_close_notification();
    EXPECT_EQ(body(), "whole");

    get(secure_url(server.port()));
    accept_tls();
    server.answer("HTTP/1.1 200 OK\r\n\r\ncut sh");
    server.close();
    EXPECT_EQ(response().error, IO_ERROR);
}

TEST_F(Tls, ReusesAConnectionAndSaysGoodbyeOnIt) {
    options.keep_alive = true;
    get(secure_url(server.port()));
    accept_tls();
    server.answer(ok_reply("first"));
    EXPECT_EQ(body(), "first");

    get(secure_url(server.port()));
    // There is no second accept, so the request must come over the first connection.
    server.answer(ok_reply("second"));
    EXPECT_EQ(body(), "second");

    client.reset();
    // An empty result means that the client sent its close notification. A bare hang-up would
    // return "no close notification".
    EXPECT_EQ(server.read_to_end(), "");
}

TEST_F(Tls, IsCancelledInTheHandshakeAndInARead) {
    RequestInAction request = get(secure_url(server.port()));
    // The server accepts but does not answer the handshake, so the client is still in it when it
    // is cancelled.
    server.accept();
    request.cancelRequest();
    EXPECT_EQ(response().error, CANCELED);

    request = get(secure_url(server.port()));
    accept_tls();
    // Once the request has been read, the client can only be waiting for a reply that is never
    // sent.
    server.next_request();
    request.cancelRequest();
    EXPECT_EQ(response().error, CANCELED);
}

} // namespace
} // namespace com::zentravox::http
