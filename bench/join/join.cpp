// How long clients of the client library take to join a server of the server library with a large channel tree, and
// how many of the server's command packets had to be sent again on the way. Both libraries run in this process and
// talk over the loopback interface.

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "support/report.hpp"
#include "system/rig/large_tree.hpp"

namespace com::zentravox::bench {
namespace {

using namespace std::chrono_literals;
using test::Resend_Count;
using test::Server;
using test::User;

constexpr int rounds = 3;

struct Round {
    double seconds = 0;
    unsigned resent = 0;
    unsigned commands = 0;
};

/// The median time of the rounds, and the most resent in any of them.
Round measure(int users, const std::function<double(std::deque<User>&)>& join) {
    std::array<Round, rounds> results{};
    for (Round& result : results) {
        std::deque<User> crowd;
        for (int i = 0; i < users; ++i) crowd.emplace_back("User " + std::to_string(i));
        Resend_Count::reset();
        result.seconds = join(crowd);
        result.resent = Resend_Count::resent();
        result.commands = Resend_Count::commands();
    }
    Round summary = results[0];
    for (const Round& result : results) summary.resent = std::max(summary.resent, result.resent);
    std::ranges::sort(results, {}, &Round::seconds);
    summary.seconds = results[rounds / 2].seconds;
    summary.commands = results[rounds / 2].commands;
    return summary;
}

void report_join(const std::string& measure, const Round& round, double goal_seconds) {
    report({measure,
            quantity(round.seconds, "s") + "; " + std::to_string(round.resent) + " of " +
                std::to_string(round.commands) + " command packets resent",
            "", "at most " + quantity(goal_seconds, "s"), round.seconds <= goal_seconds && round.resent == 0});
}

void measure_join(const std::string& name, int users, double goal_seconds, const std::function<void(Server&)>& build) {
    Server server;
    build(server);
    const Round round =
        measure(users, [&](std::deque<User>& crowd) { return test::join_together(crowd, server).count(); });
    report_join(name, round, goal_seconds);
}

/// Texts sent as soon as the login is accepted, while the channel list is still arriving. Their answers wait behind it.
void measure_texts_while_joining() {
    constexpr int texts = 1000;
    Server server;
    test::create_top_level_channels(server, 5000);
    const Round round = measure(1, [&](std::deque<User>& crowd) {
        User& user = crowd.front();
        const auto start = std::chrono::steady_clock::now();
        user.start_connecting(server);
        user.await("onConnectStatusChangeEvent", {STATUS_CONNECTED});
        for (int i = 0; i < texts; ++i) {
            test::must(zvxclient_requestSendServerTextMsg(user.handler(), ("text " + std::to_string(i)).c_str(),
                                                          ("text " + std::to_string(i)).c_str()));
        }
        for (int i = 0; i < texts; ++i)
            user.await("onServerErrorEvent", {test::any, ERROR_ok, "text " + std::to_string(i)});
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    report_join("join: 1,000 texts sent while joining 5,000 channels, all answered", round, 0.44);
}

} // namespace
} // namespace com::zentravox::bench

int main() {
    using namespace com::zentravox;
    using namespace com::zentravox::bench;
    const test::Server_Library server_library;
    const test::Client_Library client_library(test::Resend_Count::callbacks());
    // Each goal is twice the time that an earlier build of the libraries took, one that resent nothing.
    measure_join("join: 1,000 top-level channels, 1 client", 1, 0.08,
                 [](test::Server& server) { test::create_top_level_channels(server, 1000); });
    measure_join("join: 5,000 top-level channels, 1 client", 1, 0.26,
                 [](test::Server& server) { test::create_top_level_channels(server, 5000); });
    measure_join("join: 20,000 top-level channels, 1 client", 1, 1.2,
                 [](test::Server& server) { test::create_top_level_channels(server, 20'000); });
    measure_join("join: 100 x 50 grid (5,101 channels), 5 clients at once", 5, 1.84,
                 [](test::Server& server) { test::create_grid(server, 100, 50); });
    measure_join("join: a 50-deep path and 2,000 channels, 3 clients at once", 3, 0.28, [](test::Server& server) {
        test::create_path(server, 50);
        test::create_top_level_channels(server, 2000);
    });
    measure_texts_while_joining();
}
