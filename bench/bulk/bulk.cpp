// How long a bulk of command data takes from a server of the server library to a client of the client library on a
// path that loses 5% of the datagrams each way, while the client sends a text a second; and whether the client is
// heard and stays connected all the while. Both libraries run in this process, and the path is a relay on the
// loopback interface.
//
//     bench_bulk [milliseconds of delay each way]
//
// 12 MB, which is more than the server takes new commands of a client for without acknowledgements from it: each text
// waits for such credit. Without delay it takes about a minute, with 20 ms about six.

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/report.hpp"
#include "system/endurance/bulk_transfer.hpp"
#include "system/endurance/relay.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t part_size = 6'000'000;
constexpr int parts = 2;
constexpr auto longest_wait = 10s; // Well inside the 18 s after which a sender gives a packet up.

void measure(std::chrono::milliseconds delay) {
    test::Running_System system;
    test::Relay path(system.server.port(), {.lost = 0.05, .delay = delay}, 7);
    const test::User ann("Ann", path.port());
    const test::Bulk_Outcome outcome =
        test::transfer_bulk(system.server, ann, {.part_size = part_size, .parts = parts, .patience = 900s});

    bool in_order = outcome.taken.size() == static_cast<std::size_t>(outcome.texts);
    for (std::size_t text = 0; in_order && text < outcome.taken.size(); ++text) {
        in_order = outcome.taken[text] == test::Bulk_Outcome::text(static_cast<int>(text));
    }
    const double seconds = outcome.took.count();
    const double bytes = static_cast<double>(part_size * parts);
    std::string figure = outcome.arrived
                             ? quantity(seconds, "s") + " (" + quantity(bytes / seconds / 1000, "kB/s") + ")"
                             : "not arrived after " + quantity(seconds, "s");
    figure += "; " + std::to_string(outcome.taken.size()) + " of " + std::to_string(outcome.texts) +
              " texts heard, longest wait " + quantity(outcome.longest_wait.count(), "s");
    figure += outcome.stayed_connected ? "; connected" : "; connection lost";
    report({"bulk: 12 MB to a client at 5% loss each way, " + std::to_string(delay.count()) +
                " ms each way, a text a second from it",
            figure, "", "arrives; each text heard in order within 10 s; connected",
            outcome.arrived && outcome.stayed_connected && in_order && outcome.longest_wait < longest_wait});
}

} // namespace
} // namespace com::zentravox::bench

int main(int argc, char** argv) {
    const int delay = argc > 1 ? std::atoi(argv[1]) : 0;
    com::zentravox::bench::measure(std::chrono::milliseconds(delay));
}
