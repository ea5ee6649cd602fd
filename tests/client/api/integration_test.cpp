/*
 * Tests how a host's integration service and the revocation queries behave before, during and
 * after a run of the client library. The factory and the query interface are process-wide objects
 * that outlive a run, so what one test registers is still there for a later test in the same
 * process. One test drives a real connection against a scripted Python server and reads the
 * outcome from its output.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zentravox/integration.hpp>

#include "support/paths.hpp"
#include "support/process.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {
namespace {

using namespace interfaces;
using testing::ElementsAre;

class Echo_Service final : public IHideous_Callbacks_Integration {
public:
    // The test shares the string so that its use count shows whether the service is still alive.
    explicit Echo_Service(std::shared_ptr<std::string> types) : m_types(std::move(types)) {}

    void on_request_user_subscription_info(const std::string& request, Subscription_Reply reply) override {
        reply(request, 30);
    }
    void on_get_serialized_user_integration_types(Integration_Types_Reply reply) override { reply(*m_types); }

private:
    const std::shared_ptr<std::string> m_types;
};

TEST(Integration, TheFactoryOwnsOneServiceAndKeepsItAcrossRuns) {
    Hideous_Factory& factory = *Hideous_Factory::get_instance();
    std::vector<std::string> replies;
    // The trailing pack lets one lambda serve both replies, the one with text alone and the one
    // that also carries a number.
    const auto keep = [&](const std::string& text, auto...) { replies.push_back(text); };
    factory.get_serialized_user_integration_types(keep);
    // Nothing is registered yet, so neither call may reply. A service left by an earlier test
    // would add an entry to replies and break the final comparison.
    EXPECT_FALSE(factory.trigger_request_user_subscription_info("nobody", keep));

    const auto first = std::make_shared<std::string>("first");
    factory.register_callbacks_integration(std::make_unique<Echo_Service>(first));
    factory.register_callbacks_integration(std::make_unique<Echo_Service>(std::make_shared<std::string>("second")));
    // The count was 2 while the first service lived; 1 shows that the second registration
    // destroyed it.
    EXPECT_EQ(first.use_count(), 1);

    { const Client_Library library; }
    factory.get_serialized_user_integration_types(keep);
    EXPECT_TRUE(factory.trigger_request_user_subscription_info("echo", keep));
    EXPECT_THAT(replies, ElementsAre("second", "echo"));
}

TEST(Integration, AServerThatConfirmsTheAccountIsToldTheHostsTypes) {
    // The script prints its port first, so that the client knows where to connect, and later the
    // types it received. Both prints flush, as Python would otherwise hold back output that goes
    // to a pipe.
    const char* const script = R"(
from peer.server import Server
with Server() as server:
    print(server.port, flush=True)
    server.admit()
    server.send("notifyclientupdated", clid=server.client_id, client_myzentravox_id="account")
    print(server.expect("newintegrationrequestdata")["client_integration"], flush=True))";
    Process server({python(), "-B", "-c", script}, {"PYTHONPATH=" + (source_folder() / "tests").string()});
    Hideous_Factory::get_instance()->register_callbacks_integration(
        std::make_unique<Echo_Service>(std::make_shared<std::string>("a | b")));

    // Declared after the server process, so the library stops before that process object is
    // destroyed.
    const Client_Library library;
    const auto handler = from_client(zvxclient_spawnNewServerConnectionHandler, 0);
    const auto port = static_cast<unsigned>(std::stoi(server.read_line().value()));
    must(zvxclient_startConnection(handler, from_client(zvxclient_createIdentity).c_str(), "127.0.0.1", port, "Ann",
                                   nullptr, "", ""));
    EXPECT_EQ(server.read_line(), "a | b");
}

TEST(Integration, RevocationQueriesNeedTheRunningLibrary) {
    IHideous_Interface& queries = *get_hideous_interface();
    EXPECT_EQ(&queries, Hideous_Interface::get_interface());
    const Account_Key key(zentravox3::ed25519::Public_Key_t{});
    EXPECT_EQ(queries.is_revoked_myzvid_userpubkey(key), NO_REVOCATION_LIST);
    {
        const Client_Library library;
        // No list has been loaded here, yet a running library answers that the key is not revoked;
        // the missing-list status is what the stopped library gives.
        EXPECT_EQ(queries.is_revoked_myzvid_userpubkey(key), KEY_NOT_REVOKED);
    }
    EXPECT_EQ(queries.any_revoked_myzvid_userpubkey({key}).status, NO_REVOCATION_LIST);
}

} // namespace
} // namespace com::zentravox::test
