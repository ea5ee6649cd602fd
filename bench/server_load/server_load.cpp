// The real server library under a crowd that lives in another process. This process does nothing else, so its
// processor time and its memory are the server's.

#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "support/drop_cause.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/report.hpp"
#include "support/socket_drops.hpp"
#include "system/rig/server.hpp"

namespace com::zentravox::bench {
namespace {

using namespace std::chrono_literals;

constexpr int crowd_size = 500;
constexpr int frames_a_second = 50;
constexpr int seconds_a_round = 2;
constexpr int rounds = 7;

/// Why the server dropped clients, from what it logs.
Drop_Tally server_drops;

ServerLibFunctions counting_drops() {
    ServerLibFunctions callbacks{};
    callbacks.onUserLoggingMessageEvent = [](const char* message, int, const char*, std::uint64_t, const char*,
                                             const char*) { server_drops.add(message); };
    return callbacks;
}

struct Join_Result {
    double seconds = 0; ///< From the move to the last command that a client received.
    std::uint64_t command_packets = 0;
    std::uint64_t resent = 0;
    std::uint64_t refused = 0; ///< Packets that arrived and that the clients' engines did not take.
};

struct Talk_Result {
    double received = 0;
    double delay_in_microseconds = 0; ///< That 99% stayed within.
    int dropped_clients = 0;
};

double cpu_seconds_of(auto work) {
    const auto start = process_cpu_time();
    work();
    return (process_cpu_time() - start).count();
}

double median_of_rounds(auto measure) {
    std::array<double, rounds> values{};
    std::ranges::generate(values, measure);
    std::ranges::sort(values);
    return values[rounds / 2];
}

double resident_kib() {
    double total_pages = 0, resident_pages = 0;
    std::ifstream("/proc/self/statm") >> total_pages >> resident_pages;
    return resident_pages * getpagesize() / 1024;
}

class Loaded_Server {
public:
    Loaded_Server() { zvxserver_setLogVerbosity(LogLevel_INFO); }

    /// Fills a new channel.
    void join(int count) {
        const std::uint64_t channel = m_server.create_channel("room " + std::to_string(m_ports.size()));
        for (int i = 0; i < count; ++i) m_ports.push_back(std::stoi(tell("join " + std::to_string(channel))));
    }

    /// Brings the first clients together in a new channel, and gives them 5 s to hear of it. The crowd may be made
    /// to stand still for a while as the move begins, as a busy machine would make it.
    Join_Result gather(std::size_t count, std::chrono::milliseconds stall = {}) {
        std::vector<std::uint16_t> clients = m_server.get(zvxserver_getClientList);
        std::ranges::sort(clients);
        clients.resize(count);
        clients.push_back(0);
        const std::uint64_t hall = m_server.create_channel("hall " + std::to_string(count));
        tell("mark");
        const auto start = std::chrono::steady_clock::now();
        if (stall > 0ms) kill(m_generator.id(), SIGSTOP);
        test::must(zvxserver_clientMove(m_server.id(), hall, clients.data()));
        if (stall > 0ms) {
            std::this_thread::sleep_until(start + stall);
            kill(m_generator.id(), SIGCONT);
        }
        Join_Result result;
        double milliseconds = 0;
        std::uint64_t acknowledged = 0;
        std::istringstream(tell("settle")) >> milliseconds >> result.command_packets >> result.resent >> acknowledged;
        result.refused = result.command_packets - std::min(acknowledged, result.command_packets);
        result.seconds = milliseconds / 1000;
        std::this_thread::sleep_until(start + 5s);
        return result;
    }

    /// Datagrams that the system dropped at the clients, and why clients lost their connections.
    std::pair<std::uint64_t, std::string> client_side_losses() {
        std::uint64_t datagrams = 0;
        std::string causes;
        std::istringstream answer(tell("tally"));
        answer >> datagrams >> std::ws;
        std::getline(answer, causes);
        return {datagrams, causes};
    }

    std::uint64_t datagrams_dropped_at_server() const {
        return datagrams_dropped_at({static_cast<std::uint16_t>(m_server.port())});
    }

    std::size_t clients_online() const { return m_server.get(zvxserver_getClientList).size(); }

    Talk_Result talk(int talkers, int seconds) {
        Talk_Result result;
        std::istringstream(tell("talk " + std::to_string(talkers) + ' ' + std::to_string(seconds))) >>
            result.received >> result.delay_in_microseconds >> result.dropped_clients;
        return result;
    }

    /// Microseconds for each copy that arrives, beyond what the same server uses for pings and timers.
    double cost_of_forwarding(int talkers) {
        return cost_beyond_idling([&] { return talk(talkers, seconds_a_round).received; });
    }

    /// The same for a bare loop that sends as many datagrams to the same sockets, at the same pace.
    double cost_of_sendto(int talkers, std::size_t listeners) {
        const std::array<char, 100> datagram{};
        const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
        const int turns = talkers * seconds_a_round * frames_a_second;
        const double cost = cost_beyond_idling([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int turn = 0; turn < turns; ++turn) {
                std::this_thread::sleep_until(start + turn * 20'000us / talkers);
                for (const std::uint16_t port : std::span(m_ports).first(listeners)) {
                    const sockaddr_in to{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
                    sendto(descriptor, &datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof to);
                }
            }
            return static_cast<double>(turns * listeners);
        });
        close(descriptor);
        return cost;
    }

private:
    static double cost_beyond_idling(auto send) {
        return median_of_rounds([&] {
            double packets = 0;
            const auto start = std::chrono::steady_clock::now();
            const double busy = cpu_seconds_of([&] { packets = send(); });
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double idle = cpu_seconds_of([&] { std::this_thread::sleep_for(elapsed); });
            return (busy - idle) * 1e6 / packets;
        });
    }

    std::string tell(const std::string& line) {
        m_generator.write(line + '\n');
        return m_generator.read_line().value();
    }

    test::Server_Library m_library{counting_drops()};
    test::Server m_server{crowd_size};
    test::Process m_generator{{test::build_folder() / "bin/tests/load_generator", std::to_string(m_server.port())}};
    std::vector<std::uint16_t> m_ports;
};

void measure_small_channels(Loaded_Server& server) {
    constexpr int room_size = 10;
    server.join(room_size);
    const double alone = server.cost_of_forwarding(room_size);

    const double memory_before = resident_kib();
    for (int joined = room_size; joined < crowd_size; joined += room_size) server.join(room_size);
    const double memory = (resident_kib() - memory_before) / (crowd_size - room_size);
    report({"server: resident memory for each idle client, at 500", quantity(memory, "KiB"), "", "at most 128 KiB",
            memory <= 128});

    const double among_many = server.cost_of_forwarding(room_size);
    report({"server: a packet in a channel of 10, with 490 clients in others", quantity(among_many, "µs"),
            quantity(alone, "µs") + " without them", "at most 15% more", among_many <= 1.15 * alone});
}

void measure_fan_out(Loaded_Server& server) {
    constexpr int listeners = 100;
    constexpr int talkers = 4;
    server.gather(listeners + 1);
    const double forwarded = server.cost_of_forwarding(talkers);
    const double bare = server.cost_of_sendto(talkers, listeners);
    report({"server: a forwarded encrypted voice packet, 100 listeners", quantity(forwarded, "µs"),
            quantity(bare, "µs") + " for a bare sendto", "at most 1.5 times", forwarded <= 1.5 * bare});
}

void measure_full_hall(Loaded_Server& server, std::chrono::milliseconds stall) {
    constexpr int talkers = 4;
    constexpr int seconds = 30;
    const Join_Result join = server.gather(crowd_size, stall);
    const Talk_Result result = server.talk(talkers, seconds);
    const double lost = 100 - 100 * result.received / (talkers * seconds * frames_a_second * (crowd_size - 1));
    const double delay = result.delay_in_microseconds / 1000;
    const std::size_t dropped = std::max<std::size_t>(result.dropped_clients, crowd_size - server.clients_online());
    report({"server: 500 in one channel, 4 talking, 30 s",
            quantity(lost, "%") + " lost; 99% within " + quantity(delay, "ms") + "; " + std::to_string(dropped) +
                " dropped",
            "", "under 0.1%; 10 ms; nobody", lost < 0.1 && delay <= 10 && dropped == 0});

    // What tells a slow join, a slow crowd and a full buffer apart when the line above misses.
    const double resent = 100.0 * static_cast<double>(join.resent) / static_cast<double>(join.command_packets);
    report({"server: 500 moved into one channel, until the last command arrived", quantity(join.seconds, "s"),
            std::to_string(join.resent) + " of " + std::to_string(join.command_packets) + " command packets resent (" +
                quantity(resent, "%") + "); " + std::to_string(join.refused) + " not taken by the clients",
            "within the 5 s before talking; none resent", join.seconds <= 5 && join.resent == 0});
    const auto [full_at_clients, client_causes] = server.client_side_losses();
    const std::uint64_t full_at_server = server.datagrams_dropped_at_server();
    const std::string server_causes = server_drops.text();
    report({"server: 500 in one channel, connections lost", "server: " + server_causes + "; clients: " + client_causes,
            "datagrams dropped for full receive buffers: " + std::to_string(full_at_clients) + " at the clients, " +
                std::to_string(full_at_server) + " at the server",
            "none", server_causes == "none" && client_causes == "none" && full_at_clients + full_at_server == 0});
}

/// Everything that the full hall finds before it, without the measurements.
void prepare_full_hall(Loaded_Server& server) {
    constexpr int room_size = 10;
    constexpr int fan_out_listeners = 100;
    for (int joined = 0; joined < crowd_size; joined += room_size) server.join(room_size);
    server.gather(fan_out_listeners + 1);
}

} // namespace
} // namespace com::zentravox::bench

/// usage: bench_server_load [hall [stall]]
///     hall   measures only the full channel of 500
///     stall  milliseconds for which the crowd stands still as it is moved there
int main(int argc, char** argv) {
    using namespace com::zentravox::bench;
    const bool hall_only = argc > 1 && std::string_view(argv[1]) == "hall";
    const std::chrono::milliseconds stall(argc > 2 ? std::stoi(argv[2]) : 0);
    Loaded_Server server;
    if (hall_only) {
        prepare_full_hall(server);
    } else {
        measure_small_channels(server);
        measure_fan_out(server);
    }
    measure_full_hall(server, stall);
}
