// A user on a slow, lossy link keeps its connection while the server has far more to send it than the link carries
// in the time a packet may wait for its acknowledgement.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/wait.hpp"
#include "system/endurance/bulk_transfer.hpp"
#include "system/endurance/relay.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;

/// Twice so much is enough that the server queues more than 16,384 packets for the client, which such a link takes
/// over a minute to carry. Printable and random, so that compression leaves most of it.
constexpr std::size_t data_size = 6'000'000;

std::string code_of(int text) {
    return "text " + std::to_string(text);
}

struct Path_Case {
    const char* name;
    Impairment impairment;

    friend void PrintTo(const Path_Case& path, std::ostream* stream) { *stream << path.name; }
};

struct Slow_Lossy_Path : testing::TestWithParam<Path_Case>, Running_System {
    Relay anns_path{server.port(), GetParam().impairment, 7};
    User ann{"Ann", anns_path.port()};
};

// The server's answers wait behind the data, but it must take each text at once while the user reads, however slowly.
TEST_P(Slow_Lossy_Path, KeepsAUserWhoReadsSlowlyAndTakesEachOfItsTextsInTime) {
    constexpr int texts = 40;
    constexpr auto bound = 10s; // Well inside the 18 s after which a sender gives a packet up.
    const std::string last = incompressible_text(data_size, 4);
    for (const std::string& data : {incompressible_text(data_size, 3), last}) {
        must(zvxserver_setClientVariableAsString(server.id(), ann.id(), CLIENT_META_DATA, data.c_str()));
        must(zvxserver_flushClientVariable(server.id(), ann.id()));
    }

    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> sent_at;
    std::vector<std::string> taken;
    Clock::duration longest{};
    const auto take_reports = [&] {
        for (const Event& event : server.events().take_all()) {
            if (event.name != "onServerTextMessageEvent") continue;
            taken.push_back(event.text(1));
            longest = std::max(longest, Clock::now() - sent_at.at(taken.size() - 1));
        }
    };
    for (int text = 0; text < texts; ++text) {
        ASSERT_FALSE(ann.events().has("onConnectStatusChangeEvent", {STATUS_DISCONNECTED}))
            << "dropped after " << text << " texts";
        sent_at.push_back(Clock::now());
        ASSERT_EQ(zvxclient_requestSendServerTextMsg(ann.handler(), code_of(text).c_str(), nullptr), ERROR_ok);
        std::this_thread::sleep_for(1s);
        take_reports();
    }
    ASSERT_TRUE(eventually([&] {
        take_reports();
        return taken.size() >= texts || Clock::now() - sent_at.back() > bound;
    }));
    ASSERT_EQ(taken.size(), std::size_t{texts});
    for (int text = 0; text < texts; ++text) EXPECT_EQ(taken[static_cast<std::size_t>(text)], code_of(text));
    EXPECT_LT(longest, bound) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    EXPECT_EQ(ann.get(zvxclient_getConnectionStatus), STATUS_CONNECTION_ESTABLISHED);

    // Else the queue was not deep the whole time, and the test shows nothing.
    char* data = nullptr;
    must(zvxclient_getClientVariableAsString(ann.handler(), ann.id(), CLIENT_META_DATA, &data));
    EXPECT_NE(data, last) << "the data came too soon";
    zvxclient_freeMemory(data);
}

// What the server sends a user at 5% loss arrives whole, however much it is, and the user is answered meanwhile.
TEST(Lossy_Bulk, ArrivesWholeWhileTheUserIsAnswered) {
    Running_System system;
    Relay path{system.server.port(), {.lost = 0.05}, 5};
    const User ann{"Ann", path.port()};
    const Bulk_Outcome outcome = transfer_bulk(system.server, ann, {.part_size = 2'000'000, .between_texts = 500ms});
    EXPECT_TRUE(outcome.arrived) << "not after " << outcome.took.count() << " s";
    EXPECT_TRUE(outcome.stayed_connected);
    ASSERT_EQ(outcome.taken.size(), static_cast<std::size_t>(outcome.texts));
    for (int text = 0; text < outcome.texts; ++text) {
        EXPECT_EQ(outcome.taken[static_cast<std::size_t>(text)], Bulk_Outcome::text(text));
    }
    EXPECT_LT(outcome.longest_wait, 10s) << outcome.longest_wait.count() << " s";
}

INSTANTIATE_TEST_SUITE_P(, Slow_Lossy_Path,
                         testing::Values(Path_Case{"FarAway", {.lost = 0.02, .delay = 150ms}},
                                         Path_Case{"Lossy", {.lost = 0.05, .delay = 20ms}}),
                         [](const testing::TestParamInfo<Path_Case>& info) { return info.param.name; });

} // namespace
} // namespace com::zentravox::test
