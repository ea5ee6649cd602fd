// A crowd of light clients on loopback, steered line by line through standard input. Each line gets one in answer.
//
// usage: load_generator <server port>
//
//     join <channel>             one more client logs in                 -> its UDP port
//     talk <talkers> <seconds>   the first clients send a frame each 20 ms
//                                -> frames received by all, the delay that 99% stayed within in µs, clients dropped

#include <deque>
#include <iostream>
#include <numeric>
#include <thread>

#include "light_client.hpp"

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

class Crowd {
public:
    explicit Crowd(std::uint16_t port) : m_server(ZV_Endpoint_Both::parse("127.0.0.1", port).value()) {
        m_transport.run();
    }

    void join(std::uint64_t channel) {
        std::this_thread::sleep_until(m_last_login + login_interval);
        m_last_login = Steady::now();
        m_clients.emplace_back(m_transport, m_server, m_identity, concat("client ", m_clients.size()), channel,
                               std::bind_front(&Crowd::hear, this));
        std::cout << m_clients.back().port() << std::endl;
    }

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

    const ZV_Endpoint_Both m_server;
    Identity m_identity;
    Delays m_delays;
    Steady::time_point m_last_login;
    UDPClient m_transport{3, nullptr, nullptr};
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
    }
}
