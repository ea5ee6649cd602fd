#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>

namespace com::zentravox::test {

/// What a path does to the datagrams of either direction.
struct Impairment {
    double lost = 0;
    double doubled = 0;
    std::chrono::milliseconds delay{};
    std::chrono::milliseconds jitter{}; ///< Up to so much more delay, by which datagrams overtake each other.
};

/// The path between one client and a server on the loopback interface, with a router that translates addresses.
class Relay {
public:
    struct Counts {
        std::atomic<unsigned> lost;
        std::atomic<unsigned> doubled;
        std::atomic<unsigned> overtaken;
        /// Datagrams with the bytes of one that came before them the same way. A resend is such a copy, so on a
        /// path that loses nothing each of these was sent again for nothing.
        std::atomic<unsigned> repeated_to_server;
        std::atomic<unsigned> repeated_to_client;
    };

    explicit Relay(unsigned server_port, Impairment impairment = {}, unsigned seed = 1);

    /// The port to which the client connects.
    unsigned port() const { return m_front.port(); }

    /// The port from which the server sees it come.
    unsigned outer_port() const { return m_backs[m_back].port(); }

    /// Once. What the server sends to the old port is lost from now on.
    void change_outer_port() { m_back = 1; }

    void lead_to(unsigned server_port) { m_server_port = server_port; }

    /// While held, the relay keeps what it takes, and passes it on when let go.
    void hold(bool held) { m_held = held; }

    /// While cut, the relay loses all that it takes.
    void cut(bool cut) { m_cut = cut; }

    const Counts& counts() const { return m_counts; }

private:
    using Clock = std::chrono::steady_clock;

    class Socket {
    public:
        Socket();
        Socket(const Socket&) = delete;
        Socket& operator=(const Socket&) = delete;
        ~Socket();

        int descriptor() const { return m_descriptor; }
        unsigned port() const;
        void send(const std::string& bytes, unsigned port) const;

        /// The sender's port, or 0 if nothing is there.
        unsigned receive(std::string& bytes) const;

    private:
        const int m_descriptor;
    };

    struct Datagram {
        std::string bytes;
        bool to_server;
        unsigned number;
    };

    void run(const std::stop_token& stop);
    void wait_for_work() const;
    void admit(const std::string& bytes, bool to_server);
    void send_due();

    const Impairment m_impairment;
    const Socket m_front;
    const Socket m_backs[2];
    std::atomic<std::size_t> m_back = 0;
    std::atomic<unsigned> m_server_port;
    std::atomic<bool> m_held = false;
    std::atomic<bool> m_cut = false;
    Counts m_counts;

    // The thread's own.
    std::mt19937 m_dice;
    unsigned m_client_port = 0;
    unsigned m_admitted = 0;
    unsigned m_latest_sent[2]{};
    std::unordered_set<std::string> m_seen[2];
    std::multimap<Clock::time_point, Datagram> m_under_way;

    std::jthread m_thread;
};

} // namespace com::zentravox::test
