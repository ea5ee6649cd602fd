/*
 * Tests how the client library downloads, caches and applies the list of revoked keys, against a
 * local TLS server that the test plays by hand. The fixture writes the server's address into the
 * buffer behind the library's URL setting and installs a test root key before a library starts. A
 * test then triggers a download, accepts the connection and answers or fails it from its own
 * thread. Log records and exported caches come back through the mailboxes news and saved.
 */
#include <array>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zentravox/integration.hpp>

#include "client/api/product_settings.hpp"
#include "http/revocation/list_service.hpp"
#include "http/support/certificates.hpp"
#include "http/support/raw_server.hpp"
#include "support/pulse_audio.hpp"
#include "support/wait.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox {
namespace {

// The URL setting below is a constant pointer, but the port is known only at run time, so the
// fixture fills the bytes behind it. Copying at most 63 characters leaves the last byte as
// terminator.
std::array<char, 64> service_url{};

} // namespace

const char* const client::product_settings::revocation_url = service_url.data();

namespace test {
namespace {

using namespace interfaces;
using namespace zentravox3::zv_common;

Mailbox<std::string> news;

/// Takes the news up to one that begins so.
bool is_told(const std::string& start) {
    // Records that do not match are discarded, so checks must follow the order in which the
    // records are logged.
    while (const auto text = news.next()) {
        if (text->starts_with(start)) return true;
    }
    return false;
}

constexpr ClientUIFunctions logging_host{
    .onUserLoggingMessageEvent = [](const char* message, auto...) { news.post(message); }};

/// Keeps the cached data whenever there is a new list, as a host would.
class Accounts final : public IHideous_Callbacks_Account_Management {
public:
    // Static because the factory owns the service and the test keeps no pointer to it.
    static inline Mailbox<std::string> saved;

    void on_myzvid_revocation_list_updated() override {
        char* data = nullptr;
        int size = 0;
        must(zvxclient_exportCachedData(&data, &size));
        // Copied by length, since the data is binary and may contain zero bytes. The library
        // allocated it, so it goes back through the library's own free function.
        saved.post({data, data + size});
        zvxclient_freeMemory(data);
    }
};

struct Revocation : testing::Test {
    Revocation() {
        zentravox3::certificates::set_zentravox_root_key_for_unittesting(service.root_key());
        ("https://" + host).copy(service_url.data(), service_url.size() - 1);
        Hideous_Factory::get_instance()->register_callbacks_account_management(std::make_unique<Accounts>());
    }

    // Blocks until the library connects, so the download must have been triggered before. The
    // signature covers the host with its port, while the TLS certificate names the host alone.
    void serve_list_with(char key) {
        server.accept();
        server.start_tls(authority.issue("localhost"));
        const std::string body = list_of({entry_of(key)});
        const auto [signature, chain] = service.sign(body, List_Service::website(host));
        server.answer(
            ok_reply(body, "X-List-ZVX-Signature: " + signature + "\r\nX-List-ZVX-Certificate: " + chain + "\r\n"));
    }

    const List_Service service;
    Certificate_Authority authority;
    Certificate_Store store;
    Raw_Server server;
    // Must stay below server, whose port it reads during initialization.
    const std::string host = "localhost:" + std::to_string(server.port());
    IHideous_Interface& queries = *get_hideous_interface();
};

TEST_F(Revocation, TheFirstImportStartsADownloadThatTheNextRunKnowsAtOnce) {
    store.trust(authority);
    std::string cached;
    {
        const Client_Library library(logging_host);
        // The import is refused for lack of data but still starts the download, which the next
        // line serves.
        EXPECT_EQ(zvxclient_importCachedData(nullptr, 0), ERROR_invalid_parameter);
        serve_list_with('a');
        EXPECT_TRUE(is_told("successfully downloaded revocation list for myzentravox id"));
        cached = Accounts::saved.next().value();
        EXPECT_EQ(queries.is_revoked_myzvid_userpubkey(key_of('a')), KEY_REVOKED);
    }
    const Client_Library library;
    // A new run begins without the old list; the key counts as revoked again once the cache is
    // imported, with no reply from the server needed.
    EXPECT_EQ(queries.is_revoked_myzvid_userpubkey(key_of('a')), KEY_NOT_REVOKED);
    must(zvxclient_importCachedData(cached.data(), static_cast<int>(cached.size())));
    const Revoked_Keys answer = queries.any_revoked_myzvid_userpubkey({key_of('b'), key_of('a')});
    EXPECT_EQ(answer.status, KEY_REVOKED);
    EXPECT_EQ(answer.keys, std::vector{key_of('a')});
}

TEST_F(Revocation, ComingBackFromTheBackgroundStartsOneTooAndAFailureIsCounted) {
    store.trust(authority);
    const Client_Library library(logging_host);
    must(zvxclient_setBackgroundActionState(0));
    must(zvxclient_setBackgroundActionState(1));
    server.accept();
    // Closing before the TLS handshake makes the download fail. The mailbox saved outlives a test,
    // so the emptiness check below relies on earlier tests having taken out what they stored.
    server.close();
    EXPECT_TRUE(is_told("failed to download myzentravox id revocation list - count: 1"));
    EXPECT_TRUE(Accounts::saved.empty());
}

// Nobody answers the accepted connection. The library is destroyed first, while the fixture's
// server still holds it open, so a stop that waited for the reply would hang here.
TEST_F(Revocation, AStalledDownloadDoesNotHoldUpTheStop) {
    store.trust(authority);
    const Client_Library library;
    zvxclient_importCachedData(nullptr, 0);
    server.accept();
}

TEST_F(Revocation, WithoutACertificateStoreTheLibraryRunsWithoutDownloads) {
    // OpenSSL's variables for the certificate locations, set before the library starts so that it
    // finds none. The import must still succeed.
    const Scoped_Variable file("SSL_CERT_FILE", "/nonexistent");
    const Scoped_Variable folder("SSL_CERT_DIR", "/nonexistent");
    const Client_Library library(logging_host);
    EXPECT_TRUE(is_told("the revocation list will not be downloaded: no CA certificates were found"));
    EXPECT_EQ(zvxclient_importCachedData("\x12\x00", 2), ERROR_ok);
}

} // namespace
} // namespace test
} // namespace com::zentravox
