// What a server's resend tick costs while each of 1,000 connections has a long run of command packets due, as after an
// update sent to one client after another whose acknowledgements were all lost, and how many connections have a copy on
// each tick. The engine sends into memory, so the figures leave out the system's cost of a datagram.

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <unordered_set>

#include "support/report.hpp"
#include "support/transport/crowd.hpp"

using namespace com::zentravox;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t clients = 1000;
constexpr std::size_t update_size = 60'000; // About 123 packets.
constexpr int ticks = 300;
constexpr int first_due_tick = 50; // The resend time before a round trip has been measured is 500 ms.

std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, 0);
    for (char& letter : text) letter = static_cast<char>('!' + random() % 90);
    return text;
}

} // namespace

int main() {
    test::Crowd crowd(clients);
    // Acknowledged, the first update opens each congestion window wide enough for all packets of the second at once.
    crowd.send_to_all(noise(update_size, 0));
    for (std::size_t delivered = 0; delivered < clients;) {
        crowd.tick();
        delivered += crowd.commands_delivered();
    }
    for (std::uint16_t id = 1; id <= clients; ++id) crowd.send_to(id, noise(update_size, id));
    crowd.server.sent.take();

    // From here on the network loses everything, and only the server's timer runs.
    double total_us = 0;
    double longest_us = 0;
    std::size_t fewest_served = clients;
    std::size_t copies = 0;
    for (int tick = 1; tick <= ticks; ++tick) {
        crowd.clock.advance(std::chrono::milliseconds(PacketHandler_Base::tick_period));
        const auto start = bench::thread_cpu_time();
        crowd.server.engine.onTimerEvent(steady_milliseconds(crowd.clock));
        const double us = std::chrono::duration<double, std::micro>(bench::thread_cpu_time() - start).count();
        std::unordered_set<ZV_Endpoint_Both> served;
        std::size_t served_copies = 0;
        for (const auto& datagram : crowd.server.sent.take()) {
            if (!test::is_command(datagram.bytes, Role::server)) continue;
            served.insert(datagram.to);
            ++served_copies;
        }
        if (tick < first_due_tick) continue;
        copies += served_copies;
        total_us += us;
        longest_us = std::max(longest_us, us);
        fewest_served = std::min(fewest_served, served.size());
    }
    const double mean_us = total_us / (ticks - first_due_tick + 1);
    // A tick that takes longer than its period delays the next.
    bench::report({"resend: processor time of a tick with 1,000 connections of 123 due packets each, mean (longest)",
                   bench::quantity(mean_us, "µs") + " (" + bench::quantity(longest_us, "µs") + "), " +
                       bench::quantity(total_us / static_cast<double>(copies), "µs") + " a copy",
                   "", "longest at most 10 ms", longest_us <= 10'000});
    bench::report({"resend: connections with a copy on each such tick, fewest", std::to_string(fewest_served), "",
                   "all 1,000", fewest_served == clients});
}
