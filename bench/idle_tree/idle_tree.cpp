// What a large tree of permanent channels costs a server that has nothing else to do, and what building it costs.
// This process does nothing else, so its processor time is the server's.

#include <algorithm>
#include <string_view>
#include <thread>

#include "support/report.hpp"
#include "system/rig/server.hpp"

namespace com::zentravox::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto settling = 1s;
constexpr auto measuring = 3s;
constexpr auto building_limit = 120s;

enum class Shape { children, chain };

constexpr std::size_t batch = 1000;

struct Built {
    std::size_t channels = 0;
    std::chrono::duration<double> taken{};
    std::chrono::duration<double> first_batch{}; ///< The first `batch` channels below the top one.
    std::chrono::duration<double> last_batch{};
};

/// Stops early once the limit has passed, so that a server that shuts its host out still gives a figure.
Built build(test::Server& server, Shape shape, std::size_t count) {
    const auto start = Clock::now();
    const std::uint64_t top = server.create_channel("family");
    std::uint64_t parent = top;
    Built built;
    auto batch_start = Clock::now();
    for (; built.channels < count && Clock::now() - start < building_limit; ++built.channels) {
        const std::uint64_t channel = server.create_channel("c" + std::to_string(built.channels), {}, parent);
        if (shape == Shape::chain) parent = channel;
        if ((built.channels + 1) % batch != 0) continue;
        const auto now = Clock::now();
        (built.channels + 1 == batch ? built.first_batch : built.last_batch) = now - batch_start;
        batch_start = now;
    }
    built.taken = Clock::now() - start;
    return built;
}

/// The share of one core that the process uses while this thread sleeps.
double idle_load() {
    std::this_thread::sleep_for(settling);
    const auto before = process_cpu_time();
    std::this_thread::sleep_for(measuring);
    return (process_cpu_time() - before) / measuring;
}

struct Waits {
    std::chrono::duration<double> mean{};
    std::chrono::duration<double> longest{};
};

/// How long a host waits for a cheap answer, asking about every millisecond for a few seconds.
Waits host_waits(const test::Server& server) {
    Waits waits;
    int calls = 0;
    for (const auto end = Clock::now() + measuring; Clock::now() < end; ++calls) {
        const auto start = Clock::now();
        server.get(zvxserver_getChannelVariableAsString, server.default_channel(), CHANNEL_NAME);
        const std::chrono::duration<double> waited = Clock::now() - start;
        waits.mean += waited;
        waits.longest = std::max(waits.longest, waited);
        std::this_thread::sleep_for(1ms);
    }
    waits.mean /= calls;
    return waits;
}

std::string describe(Shape shape, std::size_t count) {
    return shape == Shape::children ? "one channel with " + std::to_string(count) + " empty permanent children"
                                    : "a chain of " + std::to_string(count) + " permanent channels";
}

void measure_idle(Shape shape, std::size_t count, double empty_load) {
    test::Server server;
    const Built built = build(server, shape, count);
    const double load = idle_load() * 100;
    const Waits waits = host_waits(server);
    const double longest = waits.longest.count() * 1000;
    report({"server: idle, " + describe(shape, built.channels), quantity(load, "%") + " of a core",
            quantity(empty_load, "%") + " with no tree", "under 1%", load < 1});
    report({"server: host calls, " + describe(shape, built.channels), "longest " + quantity(longest, "ms"),
            "mean " + quantity(waits.mean.count() * 1e6, "µs"), "under 1 ms", longest < 1});
}

/// A server whose cost of a new channel grows with the tree builds it in the square of its size.
void measure_building(Shape shape, std::size_t count) {
    test::Server server;
    const Built built = build(server, shape, count);
    const auto milliseconds = [](auto time) { return quantity(time.count() * 1000, "ms"); };
    report({"server: host builds " + describe(shape, built.channels),
            quantity(built.taken.count(), "s") + "; the last 1000 in " + milliseconds(built.last_batch),
            "the first 1000 in " + milliseconds(built.first_batch), "the last at most 1.5 times",
            built.channels == count && built.last_batch <= 1.5 * built.first_batch});
}

void measure_building() {
    measure_building(Shape::chain, 12000);
    measure_building(Shape::children, 12000);
}

} // namespace
} // namespace com::zentravox::bench

// usage: bench_idle_tree [building]      the argument skips the idle figures
int main(int argc, char** argv) {
    using namespace com::zentravox::bench;
    const com::zentravox::test::Server_Library library;
    if (argc > 1 && std::string_view(argv[1]) == "building") {
        measure_building();
        return 0;
    }
    double empty_load = 0;
    {
        const com::zentravox::test::Server server;
        empty_load = idle_load() * 100;
    }
    for (const std::size_t children : {1000, 3000, 5000, 8000}) measure_idle(Shape::children, children, empty_load);
    for (const std::size_t depth : {3000, 6000}) measure_idle(Shape::chain, depth, empty_load);
    measure_building();
}
