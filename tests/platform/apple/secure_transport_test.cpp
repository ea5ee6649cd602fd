/*
 * Makes single calls of a simulated Secure Transport fail during HTTPS requests and checks the
 * error text, the response and that nothing stays alive; a separate test covers how a status is
 * turned into a message.
 */
#include "http/tls/secure_transport/mac_ssl_error.hpp"
#include "http/transport/client_fixture.hpp"
#include "standins/security/control.hpp"

namespace com::zentravox::http {
namespace {

using Secure_Transport = Tls_Client_Fixture;

TEST_F(Secure_Transport, AFailedCallEndsTheRequestWithTheSystemsTextAndLeavesNothing) {
    standin::add_localized_string("com.apple.security", "SecErrorMessages", "-50", "A parameter is wrong");
    for (const char* call :
         {"SSLSetProtocolVersionMin", "SSLSetIOFuncs", "SSLSetConnection", "SSLSetPeerDomainName", "SSLHandshake"}) {
        standin::security().fail(call, -50);
        get(secure_url(server.port()));
        server.accept();
        EXPECT_THAT(body(), HasSubstr("A parameter is wrong")) << call;
    }
    standin::security().fail("SSLCreateContext", 1);
    get(secure_url(server.port()));
    EXPECT_NE(response().error, OK);

    // The client and the work still queued in the network may hold objects, so both have to be
    // finished before the count.
    client.reset();
    network.drain();
    EXPECT_EQ(standin::core_foundation().live_objects(), 0);
}

TEST(Mac_Ssl_Error, AStatusWithoutATextReadsAsItsNumber) {
    const boost::system::error_code error(-9999, mac_ssl_error_catagory());
    EXPECT_EQ(error.message(), "-9999");
    EXPECT_TRUE(error == Mac_Ssl_Error_Condition::tls_failure);
}

} // namespace
} // namespace com::zentravox::http
