/*
 * Joins the real client, running on a network thread, to a server that the test moves by hand. A
 * request is started without waiting, the test then plays the server's part, and the completion
 * posts the response to a mailbox from which the test takes it. The TLS variant adds an authority
 * that is trusted before the client is made.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "http/core/http_client.hpp"
#include "http/support/certificates.hpp"
#include "http/support/network.hpp"
#include "http/support/raw_server.hpp"
#include "http/transport/connection_factory.hpp"
#include "support/wait.hpp"

namespace com::zentravox::http {

using enum RequestResponseError;
using test::ok_reply;
using testing::HasSubstr;
using testing::StartsWith;

// GoogleTest finds this by its name and prints the error's name when an expectation fails.
inline void PrintTo(RequestResponseError error, std::ostream* out) {
    *out << RequestResponseError_to_string(error);
}

/// The whole client on its network thread, and a server to talk to.
class Client_Fixture : public testing::Test {
protected:
    // The client is made here and not in a constructor, so that the constructor of a derived
    // fixture can still add to the certificate store first.
    void SetUp() override {
        boost::system::error_code error;
        client.emplace(std::make_unique<BoostHttpConnectionFactory>(network.io(), error));
        ASSERT_FALSE(error) << error.message();
    }

    static Request request_for(const std::string& url) { return Request(URL::parse_from_string(url)); }

    Response_Completion collect() {
        return [this](const std::shared_ptr<Response>& response) { responses.post(*response); };
    }

    RequestInAction get(const std::string& url) { return client->get(request_for(url), options, collect()); }
    Response response() { return responses.next().value(); }

    /// The body of the next response, or else what went wrong.
    std::string body() {
        const Response next = response();
        return next.error == OK ? next.body : RequestResponseError_to_string(next.error) + ' ' + next.error_message;
    }

    // Members are destroyed from the last to the first: the client goes, then the network thread
    // is joined, and only then the mailbox that completions post to.
    test::Certificate_Store store;
    test::Raw_Server server;
    test::Mailbox<Response> responses;
    test::Network_Thread network;
    std::optional<HttpClient> client;
    Options options;
};

/// The same with an authority that the client trusts.
class Tls_Client_Fixture : public Client_Fixture {
protected:
    Tls_Client_Fixture() { store.trust(authority); }

    // The host must be "localhost", the name in the certificate, and not the server's numeric
    // address.
    static std::string secure_url(std::uint16_t port, const std::string& path = "/") {
        return "https://localhost:" + std::to_string(port) + path;
    }

    void accept_tls() {
        server.accept();
        EXPECT_EQ(server.start_tls(identity), "localhost");
    }

    test::Certificate_Authority authority;
    // Must stay below the authority, which issues it during construction.
    const std::filesystem::path identity = authority.issue("localhost");
};

} // namespace com::zentravox::http
