// The client ends while a read is pending. The sanitizers are half of the judge.

#include "http/transport/client_fixture.hpp"

namespace com::zentravox::http {
namespace {

class Shutdown : public Tls_Client_Fixture {
protected:
    /// Leaves one plain and one encrypted request waiting for the rest of its reply.
    void SetUp() override {
        Tls_Client_Fixture::SetUp();
        const std::string beginning = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf";
        get(server.url());
        server.accept();
        server.answer(beginning);
        get(secure_url(server.port()));
        accept_tls();
        server.answer(beginning);
    }

    void expect_both_to_fail() {
        EXPECT_NE(response().error, OK);
        EXPECT_NE(response().error, OK);
        network.drain();
        EXPECT_TRUE(responses.empty());
    }
};

TEST_F(Shutdown, FromAnotherThreadEndsThePendingReads) {
    client.reset();
    expect_both_to_fail();
}

TEST_F(Shutdown, OnTheNetworkThreadEndsThePendingReads) {
    network.run([this] { client.reset(); });
    expect_both_to_fail();
}

TEST_F(Shutdown, AfterTheNetworkThreadHasStoppedReportsNothing) {
    network.stop();
    client.reset();
    EXPECT_TRUE(responses.empty());
}

} // namespace
} // namespace com::zentravox::http
