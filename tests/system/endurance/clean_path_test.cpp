// What a path that loses nothing must carry: every datagram once, also after it has stalled.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include "system/endurance/relay.hpp"
#include "system/rig/large_tree.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

using testing::AllOf;
using testing::Gt;
using testing::Lt;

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

/// A text argument of a user's events of one kind, in their order, up to the one with the last text. Waiting for each
/// one by one would search ever more events that are not taken.
std::vector<std::string> texts_of(const User& user, std::string_view name, std::size_t argument,
                                  const std::string& last) {
    std::vector<std::string> texts;
    // Counted from the last that came, since a slow machine takes long over many.
    constexpr auto longest_silence = std::chrono::seconds(30);
    auto deadline = std::chrono::steady_clock::now() + longest_silence;
    while (texts.empty() || texts.back() != last) {
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t before = texts.size();
        for (const Event& event : user.events().take_all()) {
            // No wait here expects the connection to change; if it does, what follows fails without saying why.
            if (event.name == "onConnectStatusChangeEvent") ADD_FAILURE() << event << " after " << texts.size();
            if (event.name != name || event.arguments.size() <= argument) continue;
            if (std::holds_alternative<std::string>(event.arguments[argument].held))
                texts.push_back(event.text(argument));
        }
        if (texts.size() > before) deadline = std::chrono::steady_clock::now() + longest_silence;
    }
    return texts;
}

/// Calls a request function `count` times, each with a return code of its own. Answers the numbers of those that it
/// did not refuse.
std::vector<int> burst_of_requests(int count, const std::function<unsigned(int, const char* code)>& request) {
    std::vector<int> taken;
    for (int i = 0; i < count; ++i) {
        const unsigned result = request(i, ("burst " + std::to_string(i)).c_str());
        if (result == ERROR_ok) {
            taken.push_back(i);
        } else {
            EXPECT_EQ(result, ERROR_currently_not_possible);
        }
    }
    return taken;
}

// A host may ask for more at once than the connection can hold, here while the path stalls. What does not fit is
// refused at once and sent never; all else is answered, and the connection goes on.
TEST_F(Clean_Path, RequestsThatTheQueueHasNoRoomForAreRefusedAtTheCallAndTheRestAreAnswered) {
    User bob("Bob", server);
    User ann("Ann", anns_path.port());
    anns_path.hold(true);
    const auto small = burst_of_requests(40'000, [&](int i, const char* code) {
        return zvxclient_requestSendPrivateTextMsg(ann.handler(), std::to_string(i).c_str(), bob.id(), code);
    });
    EXPECT_THAT(small.size(), AllOf(Gt(0U), Lt(40'000U)));
    anns_path.hold(false);
    ASSERT_FALSE(small.empty());
    const std::vector<std::string> answered =
        texts_of(ann, "onServerErrorEvent", 2, "burst " + std::to_string(small.back()));
    const std::vector<std::string> heard = texts_of(bob, "onTextMessageEvent", 5, std::to_string(small.back()));
    std::vector<std::string> codes;
    std::vector<std::string> numbers;
    for (const int i : small) {
        codes.push_back("burst " + std::to_string(i));
        numbers.push_back(std::to_string(i));
    }
    EXPECT_TRUE(answered == codes) << answered.size() << " answered of " << codes.size();
    EXPECT_TRUE(heard == numbers) << heard.size() << " heard of " << numbers.size();

    EXPECT_EQ(ann.request(zvxclient_requestSendChannelTextMsg, "Still here", ann.channel()), ERROR_ok);
    bob.await("onTextMessageEvent", {TEXT_TARGET_CHANNEL, any, ann.id(), "Ann", any, "Still here"});
    EXPECT_EQ(ann.get(zvxclient_getConnectionStatus), STATUS_CONNECTION_ESTABLISHED);
}

// What the host asked for before it left goes out before its goodbye, and nothing that it asks for afterwards. Far
// away, the burst takes longer than a goodbye may wait for its own acknowledgement.
TEST_F(Clean_Path, AStopRightAfterABurstSendsTheBurstFirstAndEndsAsAStop) {
    constexpr int texts = 5000;
    Relay far_path(server.port(), {.delay = std::chrono::milliseconds(100)});
    User bob("Bob", server);
    User ann("Ann", far_path.port());
    const std::uint16_t anns_id = ann.id();
    for (int i = 0; i < texts; ++i)
        ASSERT_EQ(zvxclient_requestSendPrivateTextMsg(ann.handler(), text(i).c_str(), bob.id(), nullptr), ERROR_ok);
    ASSERT_EQ(zvxclient_stopConnection(ann.handler(), "Bye"), ERROR_ok);
    EXPECT_EQ(zvxclient_requestSendPrivateTextMsg(ann.handler(), "too late", bob.id(), nullptr), ERROR_not_connected);
    EXPECT_EQ(zvxclient_stopConnection(ann.handler(), "Bye again"), ERROR_not_connected);

    EXPECT_EQ(ann.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED}).number(1), ERROR_ok);
    // Texts_of passes over other events, so this comes first, though it was sent last.
    bob.await("onClientMoveEvent", {anns_id, any, 0, any, "Bye"});
    const std::vector<std::string> heard = texts_of(bob, "onTextMessageEvent", 5, text(texts - 1));
    ASSERT_EQ(heard.size(), std::size_t{texts});
    for (int i = 0; i < texts; ++i) ASSERT_EQ(heard[static_cast<std::size_t>(i)], text(i));

    bob.catch_up();
    EXPECT_FALSE(bob.events().has("onTextMessageEvent"));
}

// However full its queue, a connection ends when the host stops it. The goodbye cannot go while the path is held, so
// the end says that what was asked for was not all sent.
TEST_F(Clean_Path, AStopWithAFullQueueEndsTheConnection) {
    User bob("Bob", server);
    User ann("Ann", anns_path.port());
    anns_path.hold(true);
    unsigned result = ERROR_ok;
    for (int i = 0; result == ERROR_ok; ++i)
        result = zvxclient_requestSendPrivateTextMsg(ann.handler(), std::to_string(i).c_str(), bob.id(), nullptr);
    ASSERT_EQ(result, ERROR_currently_not_possible);

    EXPECT_EQ(zvxclient_stopConnection(ann.handler(), "Bye"), ERROR_ok);
    EXPECT_EQ(ann.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED}).number(1), ERROR_canceled);
    anns_path.hold(false);
    ann.connect(anns_path.port());
    EXPECT_EQ(ann.request(zvxclient_requestSendPrivateTextMsg, "Back", bob.id()), ERROR_ok);
}

} // namespace
} // namespace com::zentravox::test
