// Handlers on real sockets against the server library. It makes a second login from one port wait for some seconds,
// so most logins have a handler of their own.

#include <algorithm>
#include <atomic>
#include <random>

#include <zentravox/server.h>

#include "client/net/packet_handler.hpp"
#include "connection_fixture.hpp"
#include "support/connection/recording_host.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using Handler = client::ServerConnectionHandler;

// Set from the server library's log callback and read by the test when it logs in.
std::atomic<unsigned> server_port = 0;

// The virtual servers are created with port 0, so the system picks one and the log message is
// where the test learns it. The search is for the last colon because an IPv6 address has colons of
// its own: "listening on [::1]:50123" gives 50123.
void find_port(const char* message, int, const char*, std::uint64_t, const char*, const char*) {
    const std::string_view text = message;
    if (text.starts_with("listening on ")) server_port = std::stoi(message + text.rfind(':') + 1);
}

// Takes over a list from the server library that ends with a 0 and frees it, so the caller must
// not use the pointer again. Sorting makes the result independent of the library's order.
template <class ID>
std::vector<ID> take_sorted(ID* list) {
    std::vector<ID> ids;
    for (const ID* id = list; *id != 0; ++id) ids.push_back(*id);
    zvxserver_freeMemory(list);
    std::ranges::sort(ids);
    return ids;
}

// Both servers_tree() and mirror_of() print these in this order, so a property added here is
// compared on both sides.
constexpr ChannelProperty compared[] = {CHANNEL_NAME,
                                        CHANNEL_TOPIC,
                                        CHANNEL_ORDER,
                                        CHANNEL_CODEC,
                                        CHANNEL_FLAG_DEFAULT,
                                        CHANNEL_FLAG_PERMANENT,
                                        CHANNEL_FLAG_SEMI_PERMANENT};

struct RealServer : testing::Test {
    // Failures are only recorded here, since the ASSERT macros return from the function and cannot
    // be used in a constructor.
    RealServer() {
        ServerLibFunctions callbacks{};
        callbacks.onUserLoggingMessageEvent = find_port;
        EXPECT_EQ(zvxserver_initServerLib(&callbacks, LOG_SINK_CALLBACK, nullptr), ERROR_ok);
        EXPECT_EQ(zvxserver_createVirtualServer(0, "127.0.0.1", "Test", nullptr, 8, &server), ERROR_ok);
    }
    // This body runs before the members are destroyed, so the server goes away while the handler
    // and the runtime still exist.
    ~RealServer() override { zvxserver_destroyServerLib(); }

    /// The statuses up to this event; those of a connection that fails end with its reason.
    Lines statuses_until(const std::string& last) {
        Lines statuses;
        for (auto event = events.next(); event; event = events.next()) {
            // Events of other kinds are taken out of the mailbox and dropped, so a later call
            // cannot find them any more.
            if (event->starts_with("ConnectStatusChange")) statuses.push_back(*event);
            if (event->ends_with(last) || event->starts_with("ConnectStatusChange 0")) break;
        }
        return statuses;
    }

    Lines log_in(Handler& handler, const std::string& nickname, const std::string& address = "127.0.0.1") {
        EXPECT_EQ(handler.startConnection(login_at(address, server_port, nickname)), Error::ok);
        return statuses_until("ConnectStatusChange 4 0");
    }

    /// Returns when the handler has had all that the server sent before its reply.
    void catch_up(Handler& handler) {
        // The reply carries the return code and shows up as an event ending in 'caught_up' null.
        // Subscribing to all channels also brings the clients of every channel into view, without
        // which the handler's tree could not equal the server's.
        ASSERT_EQ(handler.sendCommandPacket(ParameterBuilder("channelsubscribeall"), "caught_up"), Error::ok);
        ASSERT_THAT(statuses_until("'caught_up' null"), IsEmpty()) << log.records().back().message;
    }

    std::vector<ChannelID> channels() const {
        ChannelID* list = nullptr;
        zvxserver_getChannelList(server, &list);
        return take_sorted(list);
    }

    Lines servers_tree() const {
        Lines tree;
        for (const ChannelID channel : channels()) {
            ChannelID parent = 0;
            ClientID* clients = nullptr;
            zvxserver_getParentChannelOfChannel(server, channel, &parent);
            zvxserver_getChannelClientList(server, channel, &clients);
            // The text must have exactly the form that mirror_of() builds, as the two are compared
            // line by line.
            tree.push_back(concat(channel, " in ", parent, testing::PrintToString(take_sorted(clients))));
            for (const auto property : compared) {
                char* value = nullptr;
                zvxserver_getChannelVariableAsString(server, channel, property, &value);
                tree.back() += concat(' ', value);
                zvxserver_freeMemory(value);
            }
        }
        return tree;
    }

    static Lines mirror_of(const Handler& handler) {
        std::vector<ChannelID> channels;
        handler.getChannelIDList(channels);
        std::ranges::sort(channels);
        Lines tree;
        for (const ChannelID channel : channels) {
            ChannelID parent = 0;
            std::vector<ClientID> clients;
            handler.getParentChannelOfChannel(channel, parent);
            // This list is not sorted here, but the server's is, so the comparison also requires
            // the getter to give ascending IDs.
            handler.getChannelClientIDList(channel, clients);
            tree.push_back(concat(channel, " in ", parent, testing::PrintToString(clients)));
            for (const auto property : compared) {
                std::string value;
                handler.getChannelVariableAsUTF8String(channel, property, value);
                tree.back() += ' ' + value;
            }
        }
        return tree;
    }

    /// One change by the server's host. Many are refused, which is as good.
    void change_at_random(ClientID client) {
        const auto existing = channels();
        // Needs at least one existing channel, because the remainder is taken by the size of the
        // list.
        const auto any = [&] { return existing[random() % existing.size()]; };
        // Gives a channel in two of three draws and otherwise 0, which stands for no channel.
        const auto any_or_none = [&] { return random() % 3 ? any() : 0; };
        const ChannelID channel = any();
        const auto edit = [&](ChannelProperty property, std::uint64_t value) {
            zvxserver_setChannelVariableAsString(server, channel, property, concat(value).c_str());
            // The new value is only handed over to the server's channel by the flush.
            zvxserver_flushChannelVariable(server, channel);
        };
        // The server library expects a list that ends with a 0.
        const ClientID clients[] = {client, 0};
        ChannelID created = 0;
        // Of eleven equally likely numbers, one deletes a channel, two move one and the three
        // without a case of their own create one, so the tree tends to grow.
        switch (random() % 11) {
            // With just 20 names, clashes are frequent, and the refusal of a duplicate is
            // exercised too.
            case 0: return edit(CHANNEL_NAME, random() % 20);
            case 1: return edit(CHANNEL_ORDER, any_or_none());
            case 2: return edit(CHANNEL_CODEC, random() % 6);
            case 3: return edit(CHANNEL_FLAG_DEFAULT, 1);
            case 4: zvxserver_clientMove(server, channel, clients); return;
            case 5: zvxserver_channelDelete(server, channel, 1); return;
            case 6:
            case 7: {
                // Drawing the parent in a statement of its own fixes the order of the draws, which
                // the order of evaluating arguments would leave open.
                const ChannelID parent = any_or_none();
                zvxserver_channelMove(server, channel, parent, random() % 2 ? any() : 0);
                return;
            }
            default:
                // Channel 0 stands for the one about to be created; its properties are collected
                // first and take effect with the flush below.
                zvxserver_setChannelVariableAsString(server, 0, CHANNEL_NAME, concat(random() % 20).c_str());
                zvxserver_setChannelVariableAsInt(
                    server, 0, random() % 4 ? CHANNEL_FLAG_PERMANENT : CHANNEL_FLAG_SEMI_PERMANENT, 1);
                zvxserver_flushChannelCreation(server, any_or_none(), &created);
        }
    }

    Log_Capture log;
    std::uint64_t server = 0;
    // The fixed seed gives the same sequence of numbers in each run.
    std::mt19937 random{1};
    // All handlers of a test post to this one mailbox, so their statuses can mix. It must be
    // declared before the runtime, whose callback refers to it.
    Mailbox<std::string> events;
    Client_Runtime runtime{recording_host([this](std::string event) { events.post(std::move(event)); })};
    Error unbound;
    Handler alice{1, runtime.services(), 0, unbound};
};

TEST_F(RealServer, EachWayOfLoggingInPassesAllStatusesAndProvesTheSameServer) {
    struct Way {
        const char* ciphers;
        bool checks_identity;
        Protocol_Encryption_Cipher cipher;
        Shared_Secret_Type scheme;
    };
    // When both ciphers are offered the stronger one is chosen, although it is listed second. The
    // way that checks the identity stands last because its callback stays set on the shared host.
    constexpr Way ways[] = {
        {"AES-128", false, Protocol_Encryption_Cipher::AES_128, Shared_Secret_Type::ed25519},
        {"AES-128, AES-256", false, Protocol_Encryption_Cipher::AES_256, Shared_Secret_Type::x25519_alpha},
        {"AES-256", true, Protocol_Encryption_Cipher::AES_256, Shared_Secret_Type::ed25519},
    };
    char* expected = nullptr;
    zvxserver_getVirtualServerVariableAsString(server, VIRTUALSERVER_UNIQUE_IDENTIFIER, &expected);
    for (const Way& way : ways) {
        Handler bob{2, runtime.services(), 0, unbound};
        bob.setClientSelfVariableAsUTF8String(CLIENT_ENCRYPTION_CIPHERS, way.ciphers);
        if (way.checks_identity)
            runtime.host.onCheckServerUniqueIdentifierEvent = [](std::uint64_t, const char*, int*) {};
        ASSERT_THAT(log_in(bob, "Bob"), ElementsAre("ConnectStatusChange 1 0", "ConnectStatusChange 2 0",
                                                    "ConnectStatusChange 3 0", "ConnectStatusChange 4 0"));
        const auto link = bob.getPacketHandler().connection();
        EXPECT_EQ(link->get_protocol_encryption_cipher(), way.cipher);
        EXPECT_EQ(link->get_encryption_type(), way.scheme);
        std::string identifier;
        bob.getServerVariableAsUTF8String(VIRTUALSERVER_UNIQUE_IDENTIFIER, identifier);
        // The identifier that the handler learned while logging in must be the one the server
        // library reports for itself, whichever cipher and scheme were used.
        EXPECT_EQ(identifier, expected);

        bob.stopConnection("bye");
        // Waiting for the end keeps this handler's last status out of the next round's list.
        ASSERT_THAT(statuses_until(ended()), ElementsAre(ended()));
    }
    zvxserver_freeMemory(expected);
}

// Alice sees every change as it happens, while a new Bob gets the finished tree at login in each
// round. Both must arrive at the server's own tree.
TEST_F(RealServer, TheMirrorEqualsTheServersTreeWhetherItFollowedOrCameLate) {
    log_in(alice, "Alice");
    for (int round = 0; round < 4; ++round) {
        for (int change = 0; change < 150; ++change) change_at_random(alice.getClientID());
        // An ASSERT inside catch_up() only leaves that function, so the failure has to be checked
        // for here to stop the test.
        ASSERT_NO_FATAL_FAILURE(catch_up(alice));
        Handler bob{2, runtime.services(), 0, unbound};
        ASSERT_THAT(log_in(bob, "Bob"), testing::Contains("ConnectStatusChange 4 0")) << log.records().back().message;
        ASSERT_NO_FATAL_FAILURE(catch_up(bob));
        // Bob's arrival is itself a change that Alice must have received before the trees are
        // compared.
        ASSERT_NO_FATAL_FAILURE(catch_up(alice));

        const Lines tree = servers_tree();
        // Guards against a comparison that passes because hardly any channels are left.
        EXPECT_GT(tree.size(), 3U);
        EXPECT_EQ(mirror_of(alice), tree);
        EXPECT_EQ(mirror_of(bob), tree);
        bob.stopConnection("");
        statuses_until(ended());
    }
}

TEST_F(RealServer, AHandlerMayReconnectAtOnce) {
    log_in(alice, "Alice");
    alice.stopConnection("");
    statuses_until(ended());
    // This login reuses the handler, so it is the one that may meet the server's wait between
    // logins from one port.
    EXPECT_THAT(log_in(alice, "Alice"), testing::Contains("ConnectStatusChange 4 0"));
}

TEST_F(RealServer, IsReachedOverIpv6) {
    // Creating the second server replaces the stored ID, and its log message replaces the port, so
    // the logins below reach the IPv6 server.
    if (zvxserver_createVirtualServer(0, "::1", "Test", nullptr, 8, &server) != ERROR_ok) GTEST_SKIP() << "no IPv6";
    for (const std::string address : {"::1", "[::1]"}) {
        Handler bob{2, runtime.services(), 0, unbound};
        ASSERT_THAT(log_in(bob, "Bob", address), testing::Contains("ConnectStatusChange 4 0"));
        std::string reached;
        bob.getConnectionVariableAsString(0, CONNECTION_SERVER_IP, reached);
        // Both spellings of the address are accepted, and the handler reports the one in brackets
        // for either.
        EXPECT_EQ(reached, "[::1]");
        bob.stopConnection("");
        statuses_until(ended());
    }
}

TEST_F(RealServer, AServerThatStopsSaysSo) {
    log_in(alice, "Alice");
    zvxserver_stopVirtualServer(server);
    // The wait ends at any status 0, so the list shows the actual reason even though ended()
    // without an argument names another one.
    EXPECT_THAT(statuses_until(ended()), ElementsAre(ended(Error::server_is_shutting_down)));
}

} // namespace
} // namespace com::zentravox::test
