// The whole road of a download, set up as a library's start-up does it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "http/revocation/list_service.hpp"
#include "http/revocation/messages/revoke_cache.pb.h"
#include "http/revocation/revocation_service.hpp"
#include "http/revocation/revoke_list.hpp"
#include "http/support/certificates.hpp"
#include "http/support/network.hpp"
#include "http/support/raw_server.hpp"
#include "support/wait.hpp"

namespace com::zentravox3::zv_common {
namespace {

using namespace std::chrono_literals;
namespace test = zentravox::test;

class Download : public testing::Test {
protected:
    Download() {
        // make_revocation_source is given no root key, so the key has to be in place before start
        // builds the source.
        certificates::set_zentravox_root_key_for_unittesting(service.root_key());
        // The server's TLS certificate is issued by this authority, so the client must trust it
        // before it connects.
        store.trust(authority);
    }

    ~Download() override {
        // The list is finalized while the network still runs, and then the thread is stopped, so
        // that no handler is running when the members are destroyed. The list is empty in a test
        // that never got as far as start.
        if (list) list->finalize();
        network.stop();
    }

    // An hour is long enough that no second attempt disturbs a test after a failure.
    void start(const std::string& url, std::chrono::seconds period = 1h) {
        list.emplace(
            network.io(), make_revocation_source(network.io(), {}, url),
            [this](bool success, unsigned) { results.post(success); }, period, longest_revocation_period);
        list->check_cache_and_start_action();
    }

    void accept() {
        server.accept();
        server.start_tls(authority.issue("localhost"));
    }

    // With a max-age of 0 the next download is due at once, which lets a test play several rounds
    // without waiting.
    std::string reply_with(char key, const zvxcert::Certificate& signer, const std::string& max_age = "0") const {
        const std::string body = list_of({entry_of(key)});
        const auto [signature, chain] = service.sign(body, signer);
        return test::ok_reply(body, "X-List-ZVX-Signature: " + signature + "\r\nX-List-ZVX-Certificate: " + chain +
                                        "\r\nCache-Control: public, max-age=" + max_age + "\r\n");
    }

    const List_Service service;
    test::Certificate_Authority authority;
    test::Certificate_Store store;
    test::Raw_Server server;
    // The port is known once the server exists, and the certificate below is made out to host and
    // port together. These members therefore have to stay in this order.
    const std::string host = "localhost:" + std::to_string(server.port());
    const zvxcert::Certificate website = List_Service::website(host);
    test::Mailbox<bool> results;
    test::Network_Thread network;
    std::optional<Revoke_List> list;
};

TEST_F(Download, BringsASignedListThatSurvivesExportAndImport) {
    start("https://" + host + "/");
    accept();
    EXPECT_THAT(server.answer(reply_with('a', website, "600")), testing::StartsWith("GET /revocation-myzentravoxid "));
    ASSERT_EQ(results.next(), true);
    EXPECT_TRUE(list->is_revoked(key_of('a')));

    Revoke_List::Cached_Data cache;
    ASSERT_TRUE(cache.ParseFromString(list->export_serialized_revoke_cache()));
    boost::asio::io_context io;
    // This list has no source and its io_context is never run, so its answers can come from
    // nothing but the imported cache.
    Revoke_List next_run(
        io, nullptr, [](bool, unsigned) {}, 1h, longest_revocation_period);
    next_run.import_revoke_list_cache(cache);
    EXPECT_TRUE(next_run.is_revoked(key_of('a')));
    EXPECT_FALSE(next_run.is_revoked(key_of('b')));
    EXPECT_FALSE(next_run.is_out_of_date());
    // The real clock runs on between download and check, so up to 100 of the 600 seconds may have
    // passed.
    EXPECT_THAT(next_run.get_time_to_next_download(), testing::AllOf(testing::Gt(500s), testing::Le(600s)));
}

TEST_F(Download, KeepsTheOldListUntilAGenuineOneComes) {
    // A period of 0 makes a failed download repeat at once. All rounds then run over the one
    // accepted connection.
    start("https://" + host, /*period=*/0s);
    accept();
    server.answer(reply_with('a', website));
    ASSERT_EQ(results.next(), true);

    std::string flipped = reply_with('b', website);
    // The last byte of the reply belongs to the body, where 'b' becomes 'c'. Length and framing
    // still fit, so it is left to the signature to reveal the change.
    flipped.back() ^= 1;
    zvxcert::Certificate expired = website;
    expired.valid_to = std::time(nullptr) - 1;
    // Each of these is a well-formed HTTP reply, so the refusal comes from the content. The second
    // and third are correctly signed, but by a certificate for another host and by one that ran
    // out a second ago. The last has no signature and a header name of 30,002 bytes.
    for (const std::string& forgery :
         {flipped, reply_with('b', List_Service::website("other.test")), reply_with('b', expired),
          test::ok_reply("", "x-" + std::string(30'000, 'a') + ": 1\r\n")}) {
        server.answer(forgery);
        ASSERT_EQ(results.next(), false);
        EXPECT_TRUE(list->is_revoked(key_of('a')));
        EXPECT_FALSE(list->is_revoked(key_of('b')));
    }

    server.answer(reply_with('b', website));
    ASSERT_EQ(results.next(), true);
    EXPECT_FALSE(list->is_revoked(key_of('a')));
    EXPECT_TRUE(list->is_revoked(key_of('b')));
}

TEST_F(Download, InFlightEndsAsAFailureWhenTheListIsFinalized) {
    start("https://" + host);
    accept();
    // Takes the request and leaves it unanswered, so the download is still in flight when the list
    // is finalized.
    server.next_request();
    list->finalize();
    EXPECT_EQ(results.next(), false);
    network.drain();
}

TEST_F(Download, FromABadAddressFailsAndIsTriedAgain) {
    start("https://localhost:port");
    EXPECT_EQ(results.next(), false);
    // The port is not a number, so nothing can be sent, yet the failure is reported and the next
    // attempt planned a full period ahead. The 10 minutes below the hour allow for time spent in
    // the test.
    EXPECT_GT(list->get_time_to_next_download(), 50min);
}

TEST(RevocationSource, NeedsACertificateStoreOnlyIfThereIsAService) {
    // OpenSSL looks for trusted certificates in the folder that SSL_CERT_DIR names. The path below
    // lies in a new folder and does not exist, so no store can be found there.
    const test::Temp_Folder folder;
    ::setenv("SSL_CERT_DIR", (folder / "missing").c_str(), /*overwrite=*/1);
    boost::asio::io_context io;
    EXPECT_EQ(make_revocation_source(io, {}, ""), nullptr);
    try {
        make_revocation_source(io, {}, "https://lists.test");
        FAIL() << "no error";
    } catch (const boost::system::system_error& error) {
        EXPECT_THAT(error.what(), testing::StartsWith("Error creating HTTP connection factory"));
        EXPECT_TRUE(is_missing_certificate_store(error.code()));
    }
}

} // namespace
} // namespace com::zentravox3::zv_common
