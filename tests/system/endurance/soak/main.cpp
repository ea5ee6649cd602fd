// system_soak [seconds [seed]]
//
// Both libraries in a storm of random calls, from several threads and from their own callbacks. Between storms the
// mirrors must agree with their servers, and the process must come back to what it held before the first.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/heap.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "system/endurance/soak/chance.hpp"
#include "system/endurance/soak/crowd.hpp"
#include "system/endurance/soak/host.hpp"
#include "system/endurance/soak/record.hpp"

namespace com::zentravox::test::soak {
namespace {

using namespace std::chrono_literals;

constexpr auto default_length = 12s;
constexpr auto longest_storm = 20s;
constexpr int fewest_storms = 3;

/// For tables that have grown to their working size. Ended transfers, which are kept half a minute, may take more
/// than that, and are then waited for.
constexpr std::size_t heap_allowance = 3 << 20;

/// For what the C and C++ libraries set up once for a process.
constexpr std::size_t residue_allowance = 512 << 10;

struct Holdings {
    static std::ptrdiff_t entries_of(const char* folder) {
        return std::distance(std::filesystem::directory_iterator(folder), {});
    }

    std::string text() const {
        return std::to_string(descriptors) + " descriptors, " + std::to_string(threads) + " threads, " +
               std::to_string(heap / 1024) + " KiB";
    }

    std::ptrdiff_t descriptors = entries_of("/proc/self/fd");
    std::ptrdiff_t threads = entries_of("/proc/self/task");
    std::size_t heap = heap_in_use();
};

void settle_to(const Holdings& limit) {
    const bool settled = eventually([&] {
        const Holdings now;
        return now.descriptors <= limit.descriptors && now.threads <= limit.threads && now.heap <= limit.heap;
    });
    if (!settled) fail("the process holds " + Holdings().text() + ", and may hold " + limit.text());
}

/// Turns a hang into a failure.
void in_time(const char* what, auto step) {
    auto done = std::async(std::launch::async, step);
    if (done.wait_for(2 * patience) == std::future_status::timeout) fail(std::string(what) + " hangs");
    done.get();
}

/// It lasts until all that is counted has happened at least once in this run, however slow the machine is.
void storm(std::chrono::seconds length) {
    const auto actor = [](void (*act)(), std::chrono::milliseconds pause) {
        return std::jthread([=](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(roll(3) * pause)) act();
        });
    };
    storming = true;
    const std::jthread actors[]{actor(host::act, 20ms),  actor(host::act, 20ms),  actor(crowd::act, 10ms),
                                actor(crowd::act, 10ms), actor(crowd::act, 10ms), actor(crowd::drive_devices, 15ms)};
    std::this_thread::sleep_for(length);
    for (const Count* count : counts) {
        if (!eventually([&] { return *count > 0; })) fail(std::string("there were no ") + count->name);
    }
}

void calm() {
    storming = false;
    if (!eventually([] { return callbacks_meddling == 0; })) fail("a callback hangs");
    crowd::check_mirrors();
    crowd::rest();
    host::clear();
}

void run(std::chrono::seconds length) {
    const auto storm_length = std::clamp(length / fewest_storms, 1s, longest_storm);
    const auto one_storm = [=] { storm(storm_length); };
    const Temp_Folder folder;
    std::thread([] {}).join(); // A sanitizer starts its own thread with the first.
    Holdings without_libraries;
    without_libraries.heap += residue_allowance;

    host::start(folder / "server");
    crowd::start(folder / "client");
    Holdings at_rest;
    at_rest.heap += heap_allowance;
    for (auto stormed = storm_length; stormed < length; stormed += storm_length) {
        in_time("a storm", one_storm);
        in_time("calming down", calm);
        settle_to(at_rest);
        std::cout << "after " << stormed.count() << " s: " << Holdings().text() << std::endl;
    }

    // Both libraries stop with everything in flight, and with their callbacks still meddling.
    in_time("the last storm", one_storm);
    const bool host_first = one_in(2);
    in_time("stopping", host_first ? host::stop : crowd::stop);
    in_time("stopping", host_first ? crowd::stop : host::stop);
    settle_to(without_libraries);
    for (const Count* count : counts) std::cout << *count << ' ' << count->name << '\n';
}

} // namespace
} // namespace com::zentravox::test::soak

int main(int argc, char** argv) {
    namespace soak = com::zentravox::test::soak;
    if (argc > 2) soak::seed = static_cast<unsigned>(std::stoul(argv[2]));
    soak::run(argc > 1 ? std::chrono::seconds(std::stoul(argv[1])) : soak::default_length);
}
