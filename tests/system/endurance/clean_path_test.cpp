// What a path that loses nothing must carry: every datagram once.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "system/endurance/relay.hpp"
#include "system/rig/large_tree.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

constexpr int burst = 1000;

std::string text(int number) {
    return "text " + std::to_string(number);
}

struct Clean_Path : testing::Test, Running_System {
    void send_burst(const User& from, const User& to) {
        for (int i = 0; i < burst; ++i)
            must(zvxclient_requestSendPrivateTextMsg(from.handler(), text(i).c_str(), to.id(), nullptr));
    }

    void await_burst(const User& from, const User& to) {
        for (int i = 0; i < burst; ++i) {
            ASSERT_EQ(to.await("onTextMessageEvent", {TEXT_TARGET_CLIENT, to.id(), from.id()}).text(5), text(i));
        }
    }

    void expect_nothing_repeated() const {
        EXPECT_EQ(anns_path.counts().repeated_to_server, 0U);
        EXPECT_EQ(anns_path.counts().repeated_to_client, 0U);
    }

    Relay anns_path{server.port()};
};

TEST_F(Clean_Path, ABurstOfTextsFromAFreshConnectionIsSentOnce) {
    User bob("Bob", server);
    User ann("Ann", anns_path.port());
    send_burst(ann, bob);
    await_burst(ann, bob);
    expect_nothing_repeated();
}

TEST_F(Clean_Path, ABurstOfTextsIsSentOnceWhileTheServerStreamsTheChannelList) {
    create_top_level_channels(server, 5000);
    User bob("Bob", server);
    User ann("Ann");
    ann.start_connecting(anns_path.port());
    ann.await("onConnectStatusChangeEvent", {STATUS_CONNECTED});
    send_burst(ann, bob);
    await_burst(ann, bob);
    ann.await("onConnectStatusChangeEvent", {STATUS_CONNECTION_ESTABLISHED});
    expect_nothing_repeated();
}

TEST_F(Clean_Path, BurstsBothWaysAreSentOnce) {
    User bob("Bob", server);
    User ann("Ann", anns_path.port());
    send_burst(ann, bob);
    send_burst(bob, ann);
    await_burst(ann, bob);
    await_burst(bob, ann);
    expect_nothing_repeated();
}

// By then the pings have replaced the first guess of the resend time by one of the path: some 50 ms on loopback.
TEST_F(Clean_Path, ALaterBurstIsSentOnceWhenTheRoundTripHasBeenMeasured) {
    User bob("Bob", server);
    User ann("Ann", anns_path.port());
    send_burst(ann, bob);
    await_burst(ann, bob);
    std::this_thread::sleep_for(std::chrono::seconds(7));
    send_burst(ann, bob);
    send_burst(bob, ann);
    await_burst(ann, bob);
    await_burst(bob, ann);
    expect_nothing_repeated();
}

} // namespace
} // namespace com::zentravox::test
