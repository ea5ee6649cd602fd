// What the network can do to a session: lose, reorder and double its datagrams, change a port, and take a peer away.

#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_content.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/wait.hpp"
#include "system/endurance/relay.hpp"
#include "system/endurance/tree_view.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;

constexpr Impairment bad_path{.lost = 0.1, .doubled = 0.05, .delay = 20ms, .jitter = 30ms};

/// Every fifth is long, and as good as incompressible, so that it travels in several packets.
std::string message(int number) {
    std::string text = file_content(number % 5 ? 10 : 1000);
    for (char& letter : text) letter = static_cast<char>('0' + static_cast<unsigned char>(letter) % ('z' - '0'));
    return std::to_string(number) + ' ' + text;
}

/// Each user has a bad path of its own, so what one says to the other crosses two.
struct Lossy_Paths : testing::Test, Running_System {
    void TearDown() override {
        for (const Relay* path : {&anns_path, &bobs_path}) {
            const Relay::Counts& counts = path->counts();
            EXPECT_TRUE(eventually([&] { return counts.lost > 0 && counts.doubled > 0 && counts.overtaken > 0; }));
        }
    }

    Relay anns_path{server.port(), bad_path, 1};
    Relay bobs_path{server.port(), bad_path, 2};
    User ann{"Ann", anns_path.port()};
    User bob{"Bob", bobs_path.port()};
};

TEST_F(Lossy_Paths, EveryCommandArrivesOnceAndInOrderAndTheMirrorsAgree) {
    constexpr int rounds = 5;
    constexpr int burst = 20;
    ann.headset().say_tone(440);
    for (int round = 0; round < rounds; ++round) {
        for (int number = round * burst; number < (round + 1) * burst; ++number) {
            must(zvxclient_requestSendServerTextMsg(ann.handler(), message(number).c_str(), nullptr));
        }
        const auto room = server.create_channel("Room " + std::to_string(round));
        const auto corner = server.create_channel("Corner", {}, room);
        must(zvxserver_clientMove(server.id(), corner, std::array<std::uint16_t, 2>{bob.id(), 0}.data()));
        server.edit_channel(room, {{CHANNEL_TOPIC, "Round " + std::to_string(round)}});
        if (round % 2) must(zvxserver_channelDelete(server.id(), corner, true));
        ann.update(CLIENT_META_DATA, message(round));
    }

    for (User* user : {&ann, &bob}) {
        must(user->request(zvxclient_requestChannelSubscribeAll));
        for (int number = 0; number < rounds * burst; ++number) {
            ASSERT_EQ(user->await("onTextMessageEvent").text(5), message(number));
        }
        EXPECT_FALSE(user->events().has("onTextMessageEvent"));
        EXPECT_EQ(tree_of_handler(user->handler()), tree_of_server(server.id()));
    }
}

TEST_F(Lossy_Paths, ATonesPitchComesThrough) {
    for (const int pitch : {440, 700}) {
        ann.headset().say_tone(pitch);
        bob.headset().say_tone(pitch + 100);
        EXPECT_TRUE(bob.headset().hears_tone(pitch));
        EXPECT_TRUE(ann.headset().hears_tone(pitch + 100));
    }
}

// Whisper lists for others travel with a priority of their own, as pokes and chat notices do, which a stop must neither
// leave behind nor overtake.
TEST_F(Lossy_Paths, LowPriorityRequestsRightBeforeAStopAreAllAnsweredBeforeItEnds) {
    constexpr int requests = 50;
    const auto code = [](int request) { return "list " + std::to_string(request); };
    const std::uint16_t listeners[] = {ann.id(), 0};
    for (int request = 0; request < requests; ++request) {
        ASSERT_EQ(
            zvxclient_requestClientSetWhisperList(ann.handler(), bob.id(), nullptr, listeners, code(request).c_str()),
            ERROR_ok);
    }
    ASSERT_EQ(zvxclient_stopConnection(ann.handler(), "Bye"), ERROR_ok);
    EXPECT_EQ(ann.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED}).number(1), ERROR_ok);

    std::vector<std::string> answered;
    for (const Event& event : ann.events().take_all()) {
        if (event.name == "onServerErrorEvent") answered.push_back(event.text(2));
    }
    ASSERT_EQ(answered.size(), std::size_t{requests});
    for (int request = 0; request < requests; ++request) {
        EXPECT_EQ(answered[static_cast<std::size_t>(request)], code(request));
    }
}

/// A server or a client in a process of its own, which is killed with this object.
// A path that held everything for some seconds is as quick as before once it lets it through. So a text that is lost
// soon after, and its next copy too, as when the path goes away again for a while, is sent again in time: it arrives
// once the path is back, and the user stays.
TEST(Stalled_Path, ATextLostTwiceSoonAfterAStallArrivesOnceThePathIsBack) {
    Running_System system;
    Relay anns_path(system.server.port());
    User bob("Bob", system.server);
    User ann("Ann", anns_path.port());
    anns_path.hold(true);
    std::this_thread::sleep_for(6s);
    anns_path.hold(false);
    EXPECT_EQ(ann.request(zvxclient_requestSendPrivateTextMsg, "Back", bob.id()), ERROR_ok);

    anns_path.cut(true);
    must(zvxclient_requestSendPrivateTextMsg(ann.handler(), "Lost twice", bob.id(), nullptr));
    std::this_thread::sleep_for(9s);
    anns_path.cut(false);
    bob.await("onTextMessageEvent", {TEXT_TARGET_CLIENT, bob.id(), ann.id(), "Ann", any, "Lost twice"});
    EXPECT_EQ(ann.get(zvxclient_getConnectionStatus), STATUS_CONNECTION_ESTABLISHED);
}

struct Victim {
    explicit Victim(std::optional<unsigned> port_to_join = {})
        : process(port_to_join ? std::vector{program(), std::to_string(*port_to_join)} : std::vector{program()}) {}

    static std::string program() { return build_folder() / "bin/tests/system_victim"; }

    Process process;
    const unsigned port_or_id = static_cast<unsigned>(std::stoul(process.read_line().value()));
};

/// One test, so that its three long waits are one.
TEST(Lost_Peers, AKilledPeerIsReportedAndCanReturnAndAChangedPortIsFollowed) {
    Running_System system;
    std::optional<Victim> remote_server(std::in_place);
    std::optional<Victim> remote_client(system.server.port());
    Relay bobs_path(system.server.port());
    Relay cats_path(remote_server->port_or_id);
    User ann("Ann", system.server);
    User bob("Bob", bobs_path.port());
    User cat("Cat", cats_path.port());
    const unsigned lost_client = remote_client->port_or_id;
    const std::uint16_t bobs_id = bob.id();
    ASSERT_TRUE(ann.headset().hears_tone(440));

    remote_client.reset();
    // Its successor gets the datagrams of a connection that it has never heard of.
    remote_server.emplace();
    cats_path.lead_to(remote_server->port_or_id);
    bobs_path.change_outer_port();

    bob.catch_up();
    must(ann.request(zvxclient_requestConnectionInfo, bobs_id));
    ann.await("onConnectionInfoEvent", {bobs_id});
    EXPECT_EQ(ann.get(zvxclient_getConnectionVariableAsUInt64, bobs_id, CONNECTION_CLIENT_PORT),
              bobs_path.outer_port());

    cat.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED, ERROR_connection_lost});
    cat.connect(cats_path.port());
    EXPECT_THAT(cat.get(zvxclient_getClientList), testing::ElementsAre(cat.id()));

    system.server.events().await("onClientDisconnectedEvent", {lost_client});
    ann.await("onClientMoveTimeoutEvent", {lost_client});
    EXPECT_TRUE(ann.headset().hears_silence());

    // By now Bob would have been given up too, had his connection not moved.
    bob.headset().say_tone(700);
    EXPECT_TRUE(ann.headset().hears_tone(700));
    EXPECT_EQ(bob.id(), bobs_id);
    EXPECT_FALSE(bob.events().has("onConnectStatusChangeEvent", {STATUS_DISCONNECTED}));

    remote_client.emplace(system.server.port());
    EXPECT_TRUE(bob.headset().hears_tone(440));
    EXPECT_EQ(system.server.get(zvxserver_getClientVariableAsString,
                                static_cast<std::uint16_t>(remote_client->port_or_id), CLIENT_NICKNAME),
              "Vic");
}

} // namespace
} // namespace com::zentravox::test
