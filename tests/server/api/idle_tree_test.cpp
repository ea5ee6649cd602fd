// A server whose tree of permanent channels is large, once nobody does anything on it.

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "system/rig/server.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

Seconds process_cpu_time() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

/// The share of one core that the process used while this thread slept, in the quietest of a few windows. A server
/// that keeps itself busy is busy in all of them; others' load disturbs the quietest least.
double idle_load() {
    constexpr int windows = 3;
    constexpr Seconds window = 1s;
    double quietest = 1;
    for (int turn = 0; turn < windows; ++turn) {
        const auto before = process_cpu_time();
        std::this_thread::sleep_for(window);
        quietest = std::min(quietest, (process_cpu_time() - before) / window);
    }
    return quietest;
}

/// The mean time to answer a host call, asked about every millisecond for a while. Calls that come while the server
/// holds its lock wait, and the mean shows how long it holds it; a maximum would show others' load too.
Seconds mean_answer_time(const Server& server) {
    constexpr int calls = 1000;
    Seconds waited{};
    for (int call = 0; call < calls; ++call) {
        const auto start = std::chrono::steady_clock::now();
        server.get(zvxserver_getChannelVariableAsString, server.default_channel(), CHANNEL_NAME);
        waited += std::chrono::steady_clock::now() - start;
        std::this_thread::sleep_for(1ms);
    }
    return waited / calls;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
/// A sanitizer makes the ticks' few steps through the tree dear too: under the thread sanitizer the timer thread uses
/// about 1% of a core with either tree. A walk through the tree in the ticks still takes many times that.
constexpr double most_idle_share = 0.05;
#else
constexpr double most_idle_share = 0.01;
#endif

/// Under that share of a core; or, where others' load slows everything down, no more than twice what the same server
/// used before it had its tree.
double most_idle_load(double without_tree) {
    return std::max(most_idle_share, 2 * without_tree);
}

enum class Shape { children, chain };

struct Tree {
    Shape shape;
    int size;
};

/// A permanent channel on top, and below it `size` empty permanent channels side by side or each in the last.
void build(const Tree& tree, auto create) {
    const std::uint64_t top = create(0, 0);
    std::uint64_t parent = top;
    for (int made = 1; made <= tree.size; ++made) {
        const std::uint64_t channel = create(parent, made);
        if (tree.shape == Shape::chain) parent = channel;
    }
}

class Idle_Server : public testing::TestWithParam<Tree> {
protected:
    Server_Library library;
    Server server;
    const double load_without_tree = idle_load();
};

TEST_P(Idle_Server, KeepsNoCoreBusyAndAnswersTheHostAtOnce) {
    build(GetParam(), [&](std::uint64_t parent, int number) {
        return server.create_channel("channel " + std::to_string(number), {}, parent);
    });
    EXPECT_LT(idle_load(), most_idle_load(load_without_tree));
    EXPECT_LT(mean_answer_time(server), 1ms);
}

INSTANTIATE_TEST_SUITE_P(Trees, Idle_Server, testing::Values(Tree{Shape::children, 8000}, Tree{Shape::chain, 6000}),
                         [](const auto& info) {
                             return (info.param.shape == Shape::children ? "Children" : "Chain") +
                                    std::to_string(info.param.size);
                         });

/// No host answers `onPermChannelCreate`, so any client may create permanent channels.
TEST(Idle_Server_Built_By_A_Client, KeepsNoCoreBusy) {
    const Server_Library library;
    const Server server;
    const double load_without_tree = idle_load();
    {
        const Client_Library clients;
        User ann("Ann", server);
        build({Shape::chain, 6000}, [&](std::uint64_t parent, int number) {
            const std::string name = "channel " + std::to_string(number);
            must(zvxclient_setChannelVariableAsString(ann.handler(), 0, CHANNEL_NAME, name.c_str()));
            must(zvxclient_setChannelVariableAsInt(ann.handler(), 0, CHANNEL_FLAG_PERMANENT, 1));
            must(ann.request(zvxclient_flushChannelCreation, parent));
            return ann.await("onNewChannelCreatedEvent", {std::nullopt, parent}).number(0);
        });
    }
    ASSERT_EQ(server.get(zvxserver_getChannelList).size(), 6002U);
    EXPECT_LT(idle_load(), most_idle_load(load_without_tree));
}

} // namespace
} // namespace com::zentravox::test
