/*
 * Passes datagrams between a client and a server through a thread that takes them in, decides
 * their fate and sends them when due. What is under way waits in a map sorted by due time, so
 * delay, jitter and overtaking all come from the key. Other threads steer it and read its counts
 * through atomics; the dice, the map and the numbering belong to the thread and need no lock.
 */
#include "system/endurance/relay.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace com::zentravox::test {
namespace {

// Port 0 lets the system choose a free port when binding. The size is a member because getsockname
// and recvfrom write to it.
struct Loopback_Address {
    explicit Loopback_Address(unsigned port = 0) {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
    }

    sockaddr* generic() { return reinterpret_cast<sockaddr*>(&address); }
    unsigned port() const { return ntohs(address.sin_port); }

    sockaddr_in address{};
    socklen_t size = sizeof address;
};

} // namespace

Relay::Socket::Socket() : m_descriptor(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    // What the relay drops must be what it means to lose, not what piles up while its thread waits for a core.
    constexpr int buffer_size = 4 << 20;
    setsockopt(m_descriptor, SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof buffer_size);
    Loopback_Address any_port;
    if (bind(m_descriptor, any_port.generic(), any_port.size) != 0) {
        throw std::system_error(errno, std::generic_category(), "no port for the relay");
    }
}

Relay::Socket::~Socket() {
    close(m_descriptor);
}

unsigned Relay::Socket::port() const {
    Loopback_Address own;
    getsockname(m_descriptor, own.generic(), &own.size);
    return own.port();
}

void Relay::Socket::send(const std::string& bytes, unsigned port) const {
    Loopback_Address target(port);
    sendto(m_descriptor, bytes.data(), bytes.size(), 0, target.generic(), target.size);
}

// The socket does not block, so an empty queue gives 0 and ends the caller's loop. An empty
// datagram still has a sender's port and is passed on.
unsigned Relay::Socket::receive(std::string& bytes) const {
    char buffer[2048];
    Loopback_Address sender;
    const auto size = recvfrom(m_descriptor, buffer, sizeof buffer, 0, sender.generic(), &sender.size);
    if (size < 0) return 0;
    bytes.assign(buffer, static_cast<std::size_t>(size));
    return sender.port();
}

// The thread is the last member, so it starts when all that it uses exists, and is stopped and
// joined before any of that is destroyed.
Relay::Relay(unsigned server_port, Impairment impairment, unsigned seed)
    : m_impairment(impairment),
      m_server_port(server_port),
      m_dice(seed),
      m_thread([this](const std::stop_token& stop) { run(stop); }) {}

void Relay::run(const std::stop_token& stop) {
    for (std::string bytes; !stop.stop_requested(); wait_for_work()) {
        while (const unsigned sender = m_front.receive(bytes)) {
            m_client_port = sender;
            admit(bytes, true);
        }
        while (m_backs[m_back].receive(bytes)) admit(bytes, false);
        send_due();
    }
}

// A due time does not wake poll, so the wait is short while something is under way. The longer one
// bounds how late a stop or a changed port is noticed.
void Relay::wait_for_work() const {
    constexpr int busy_ms = 1;
    constexpr int idle_ms = 50;
    pollfd sockets[]{{m_front.descriptor(), POLLIN, 0}, {m_backs[m_back].descriptor(), POLLIN, 0}};
    poll(sockets, std::size(sockets), m_under_way.empty() ? idle_ms : busy_ms);
}

// Repeats are counted before the dice fall, so a resend counts even if the relay lost the first
// copy.
void Relay::admit(const std::string& bytes, bool to_server) {
    if (!m_seen[to_server].insert(bytes).second)
        ++(to_server ? m_counts.repeated_to_server : m_counts.repeated_to_client);
    const auto happens = [this](double chance) { return std::bernoulli_distribution(chance)(m_dice); };
    // The number is drawn once, when the lambda is made, and both copies of a doubled datagram
    // share it. Each copy draws its own jitter: with 20 ms of delay and 30 ms of jitter it is due
    // 20 to 50 ms from now.
    const auto dispatch = [&, number = ++m_admitted] {
        const auto jitter = m_impairment.jitter * std::uniform_real_distribution<>()(m_dice);
        const auto due = Clock::now() + m_impairment.delay + std::chrono::duration_cast<Clock::duration>(jitter);
        m_under_way.emplace(due, Datagram{bytes, to_server, number});
    };
    if (m_cut || happens(m_impairment.lost)) {
        ++m_counts.lost;
        return;
    }
    dispatch();
    if (happens(m_impairment.doubled)) {
        ++m_counts.doubled;
        dispatch();
    }
}

void Relay::send_due() {
    // While held, due datagrams stay in the map; on release, the overdue ones leave at once, in
    // the order of their due times.
    while (!m_held && !m_under_way.empty() && m_under_way.begin()->first <= Clock::now()) {
        const Datagram datagram = std::move(m_under_way.extract(m_under_way.begin()).mapped());
        unsigned& latest = m_latest_sent[datagram.to_server];
        // If number 7 has left and 5 follows the same way, 5 was overtaken, and the latest stays
        // 7. A twin with an equal number does not count.
        if (datagram.number < latest) ++m_counts.overtaken;
        latest = std::max(latest, datagram.number);
        if (datagram.to_server) {
            m_backs[m_back].send(datagram.bytes, m_server_port);
        } else {
            m_front.send(datagram.bytes, m_client_port);
        }
    }
}

} // namespace com::zentravox::test
