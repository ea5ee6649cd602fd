/*
 * Forwards UDP datagrams between clients and one server from a single thread, holding them back
 * for a fixed time. Clients send to the front socket; a client's first datagram opens a back
 * socket for it, and the server's replies to that socket lead back to the client. The thread loops
 * in run(): poll, take() what has arrived into the queue, then send_due() what has waited long
 * enough. The maps and the queue have no lock, because after construction just this thread touches
 * them; the destructor signals through an eventfd and joins.
 */
#include "browser/delaying_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

namespace com::zentravox::test {
namespace {

using Steady = std::chrono::steady_clock;

struct Address {
    sockaddr_storage storage{};
    // Starts as the full capacity, which recvfrom and getsockname read as the room available
    // before they overwrite it with the real length.
    socklen_t size = sizeof storage;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
    // The raw bytes hold the port as well as the IP address, so two clients on one host get
    // different keys.
    auto key() const { return std::string(reinterpret_cast<const char*>(&storage), size); }
};

Address parse(const std::string& text, std::uint16_t port) {
    Address address;
    // Both pointers view the same storage; the family that is set tells later code which view
    // holds. inet_pton returns 1 just for numeric text, so a name such as "localhost" ends in the
    // exception.
    auto* const v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    auto* const v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.size = sizeof *v4;
    } else if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.size = sizeof *v6;
    } else {
        throw std::invalid_argument("not a numeric address: " + text);
    }
    return address;
}

/// A socket on the server's address, at a free port.
int open_socket(const Address& server) {
    const int socket = ::socket(server.storage.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Binding to the server's own address works because the server is on this machine. Port 0 lets
    // the kernel choose a free one, which port_of(int) can then read back.
    Address local = server;
    if (server.storage.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&local.storage)->sin_port = 0;
    } else {
        reinterpret_cast<sockaddr_in6*>(&local.storage)->sin6_port = 0;
    }
    if (socket < 0 || bind(socket, local.get(), local.size) != 0) throw std::runtime_error("no socket for the relay");
    return socket;
}

std::uint16_t port_of(const Address& address) {
    const auto& storage = address.storage;
    return ntohs(storage.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(&storage)->sin_port
                                              : reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
}

std::uint16_t port_of(int socket) {
    Address local;
    getsockname(socket, local.get(), &local.size);
    return port_of(local);
}

} // namespace

struct Delaying_Relay::Shared {
    struct Datagram {
        Steady::time_point due;
        int socket;
        Address to;
        std::vector<char> bytes;
    };

    Address server;
    Steady::duration delay;
    Loss loss;
    int front = -1;
    int stop = eventfd(0, EFD_CLOEXEC);
    std::map<std::string, int> backs; ///< By the client's address.
    std::map<int, Address> clients;   ///< By the back socket.
    std::deque<Datagram> in_flight;   ///< The earliest first, since all wait as long.

    // The back sockets stand in both maps, so they are closed through one of them. The thread must
    // have ended by now, since it polls these descriptors.
    ~Shared() {
        for (const auto& [socket, client] : clients) close(socket);
        close(front);
        close(stop);
    }

    void run() {
        for (;;) {
            // Built anew in each round, because take() may have added a back socket. The stop
            // event stays at index 0, where it is checked first; stopping drops whatever is still
            // in flight.
            std::vector<pollfd> watched{{stop, POLLIN, 0}, {front, POLLIN, 0}};
            for (const auto& [socket, client] : clients) watched.push_back({socket, POLLIN, 0});
            int timeout = -1;
            if (!in_flight.empty()) {
                // Rounded up, so that a datagram due in 4.2 ms gives a timeout of 5. Rounding down
                // to 4 would wake too early and then spin with timeout 0 until it is due. An
                // overdue datagram gives a negative wait, which is raised to 0, since poll takes a
                // negative timeout as no limit.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(in_flight.front().due - Steady::now());
                timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
            }
            poll(watched.data(), watched.size(), timeout);
            if (watched[0].revents != 0) return;
            for (const pollfd& entry : watched) {
                if (entry.revents != 0) take(entry.fd);
            }
            send_due();
        }
    }

    void take(int socket) {
        for (;;) {
            // The buffer exceeds the largest UDP payload, so nothing is cut off. The due time is
            // stamped on arrival with the same delay for both directions, which keeps the queue
            // sorted by appending alone.
            Datagram datagram{Steady::now() + delay, -1, {}, std::vector<char>(65536)};
            Address from;
            const auto size = recvfrom(socket, datagram.bytes.data(), datagram.bytes.size(), 0, from.get(), &from.size);
            // The sockets do not block, so a negative size ends the loop once the socket is
            // drained. An empty datagram has size 0 and is forwarded like others.
            if (size < 0) return;
            datagram.bytes.resize(static_cast<std::size_t>(size));
            const Way way = socket == front ? Way::to_server : Way::to_client;
            if (way == Way::to_server) {
                datagram.socket = back_of(from);
                datagram.to = server;
            } else {
                datagram.socket = front;
                datagram.to = clients.at(socket);
            }
            // The client's own port in both directions: the sender's on the way to the server, the
            // receiver's on the way back.
            const std::uint16_t client_port = port_of(way == Way::to_server ? from : datagram.to);
            const auto bytes = std::as_bytes(std::span(datagram.bytes));
            if (loss && loss(way, client_port, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}))
                continue;
            in_flight.push_back(std::move(datagram));
        }
    }

    int back_of(const Address& client) {
        // The placeholder -1 is replaced at once for a new client. A known client keeps its back
        // socket, so the server goes on seeing it at the same port.
        const auto [entry, is_new] = backs.try_emplace(client.key(), -1);
        if (is_new) {
            entry->second = open_socket(server);
            clients.emplace(entry->second, client);
        }
        return entry->second;
    }

    void send_due() {
        while (!in_flight.empty() && in_flight.front().due <= Steady::now()) {
            const Datagram& datagram = in_flight.front();
            sendto(datagram.socket, datagram.bytes.data(), datagram.bytes.size(), 0, datagram.to.get(),
                   datagram.to.size);
            in_flight.pop_front();
        }
    }
};

Delaying_Relay::Delaying_Relay(const std::string& server_address, std::uint16_t server_port,
                               std::chrono::milliseconds one_way, Loss loss)
    : m_shared(new Shared{.server = parse(server_address, server_port), .delay = one_way, .loss = std::move(loss)}) {
    // The front socket must exist before the thread starts, as run() reads it without a lock. The
    // thread holds a bare pointer, which stays valid because the destructor joins before m_shared
    // is released.
    m_shared->front = open_socket(m_shared->server);
    m_port = port_of(m_shared->front);
    m_thread = std::thread([shared = m_shared.get()] { shared->run(); });
}

Delaying_Relay::~Delaying_Relay() {
    // An eventfd takes writes of eight bytes. run() does not read the value back, so the event
    // stays raised even if the thread is busy when it comes.
    const std::uint64_t one = 1;
    (void)write(m_shared->stop, &one, sizeof one);
    m_thread.join();
}

} // namespace com::zentravox::test
