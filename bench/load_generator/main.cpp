// A crowd of light clients on loopback, steered line by line through standard input. Each line gets one in answer.
//
// usage: load_generator <server port>
//
//     join <channel>             one more client logs in                 -> its UDP port
//     mark                       starts counting commands                -> "marked"
//     settle                     waits until no command has come for a second, at most 40 s after the mark
//                                -> ms from the mark to the last command, command packets come since, of them resends,
//                                   acknowledgements sent since (one for each packet that a client took)
//     talk <talkers> <seconds>   the first clients send a frame each 20 ms
//                                -> frames received by all, the delay that 99% stayed within in µs, clients dropped
//     tally                      -> datagrams the system dropped for the clients' full buffers, then the clients
//                                   that lost their connection by cause, as "2 ping timeout, 1 resend timeout" or
//                                   "none"

#include <algorithm>
#include <deque>
#include <iostream>
#include <numeric>
#include <set>
#include <thread>

#include "common/packet/wire_format.hpp"
#include "light_client.hpp"
#include "log/log_base.hpp"
#include "support/drop_cause.hpp"
#include "support/socket_drops.hpp"

namespace com::zentravox::bench {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr std::size_t frame_size = 80;
constexpr auto frame_time = 20'000us;
constexpr auto login_interval = 112ms; // Any faster, and the server would raise its puzzle.

/// Counts frames by the time from their talker's call to their listener's.
class Delays {
public:
    void add(Steady::duration delay) { ++m_counts[std::min<std::size_t>(delay / step, m_counts.size() - 1)]; }
    void clear() { std::ranges::fill(m_counts, 0); }
    std::uint64_t count() const { return std::accumulate(m_counts.begin(), m_counts.end(), std::uint64_t{0}); }

    std::chrono::microseconds percentile_99() const {
        std::size_t steps = 0;
        for (std::uint64_t seen = 0, total = count(); seen * 100 < total * 99;) seen += m_counts[steps++];
        return steps * step;
    }

private:
    static constexpr auto step = 100us;
    std::array<std::atomic<std::uint32_t>, 1s / step> m_counts{};
};

/// Why the clients' engines gave their connections up, from what they log.
class Loss_Causes final : public LogBase {
public:
    void flush() override {}
    void closeLogID(std::uint64_t) override {}
    void doLog(const std::string& message, LogLevel, const std::string&, std::uint64_t, const std::string&,
               const std::string&) override {
        tally.add(message);
    }

    Drop_Tally tally;
};

std::atomic<std::uint64_t> acknowledgements_sent = 0;

/// Counts the acknowledgements of commands, which the engines send for each command packet they take.
void count_acknowledgements(char** data, unsigned int* size) {
    constexpr std::size_t type_offset = wire::type_offset(Role::client);
    if (*size > type_offset && (static_cast<std::uint8_t>((*data)[type_offset]) & wire::type_mask) ==
                                   static_cast<std::uint8_t>(Packet_Type::ACK)) {
        ++acknowledgements_sent;
    }
}

class Crowd {
public:
    explicit Crowd(std::uint16_t port) : m_server(ZV_Endpoint_Both::parse("127.0.0.1", port).value()) {
        LogBase::setLogVerbosity(LogLevel_INFO);
        m_transport.run();
    }

    void join(std::uint64_t channel) {
        std::this_thread::sleep_until(m_last_login + login_interval);
        m_last_login = Steady::now();
        m_clients.emplace_back(m_transport, m_server, m_identity, concat("client ", m_clients.size()), channel,
                               std::bind_front(&Crowd::hear, this), m_commands);
        m_ports.insert(m_clients.back().port());
        std::cout << m_clients.back().port() << std::endl;
    }

    void mark() {
        m_mark = {Steady::now(), m_commands.copies, m_commands.repeats, acknowledgements_sent};
        m_commands.last_arrival = m_mark.time.time_since_epoch().count();
        std::cout << "marked" << std::endl;
    }

    void settle() {
        constexpr auto quiet = 1s;
        constexpr auto patience = 40s;
        const auto last_arrival = [&] { return Steady::time_point(Steady::duration(m_commands.last_arrival)); };
        while (Steady::now() < m_mark.time + patience && Steady::now() < last_arrival() + quiet) {
            std::this_thread::sleep_for(10ms);
        }
        std::cout << std::chrono::duration_cast<std::chrono::milliseconds>(last_arrival() - m_mark.time).count() << ' '
                  << m_commands.copies - m_mark.copies << ' ' << m_commands.repeats - m_mark.repeats << ' '
                  << acknowledgements_sent - m_mark.acknowledgements << std::endl;
    }

    void tally() { std::cout << datagrams_dropped_at(m_ports) << ' ' << m_causes.tally.text() << std::endl; }

    void talk(int talkers, int seconds) {
        m_delays.clear();
        Bytes frame(frame_size);
        const auto start = Steady::now();
        for (int turn = 0; turn < talkers * seconds * (1s / frame_time); ++turn) {
            std::this_thread::sleep_until(start + turn * frame_time / talkers);
            store_big_endian<std::uint64_t>(frame.data(), Steady::now().time_since_epoch().count());
            m_clients.at(turn % talkers).talk(frame);
        }
        std::this_thread::sleep_for(100ms);
        std::cout << m_delays.count() << ' ' << m_delays.percentile_99().count() << ' '
                  << std::ranges::count_if(m_clients, &Light_Client::is_lost) << std::endl;
    }

private:
    void hear(const IncomingVoicePacket& packet) {
        if (packet.getVoiceDataSize() != frame_size || packet.content().unencrypted) return;
        const Steady::duration sent(load_big_endian<std::uint64_t>(packet.getVoiceData().data()));
        m_delays.add(Steady::now().time_since_epoch() - sent);
    }

    Loss_Causes m_causes; // Before any thread that logs.
    const ZV_Endpoint_Both m_server;
    Identity m_identity;
    Command_Tally m_commands;
    struct {
        Steady::time_point time;
        std::uint64_t copies = 0;
        std::uint64_t repeats = 0;
        std::uint64_t acknowledgements = 0;
    } m_mark;
    std::set<std::uint16_t> m_ports;
    Delays m_delays;
    Steady::time_point m_last_login;
    UDPClient m_transport{3, nullptr, &count_acknowledgements};
    std::deque<Light_Client> m_clients;
};

} // namespace
} // namespace com::zentravox::bench

int main(int argc, char** argv) {
    if (argc != 2) return EXIT_FAILURE;
    com::zentravox::bench::Crowd crowd(std::stoi(argv[1]));
    for (std::string verb; std::cin >> verb;) {
        int first = 0, second = 0;
        if (verb == "join" && std::cin >> first) crowd.join(first);
        if (verb == "talk" && std::cin >> first >> second) crowd.talk(first, second);
        if (verb == "mark") crowd.mark();
        if (verb == "settle") crowd.settle();
        if (verb == "tally") crowd.tally();
    }
}
