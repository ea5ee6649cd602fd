// What a server pays for each copy of a voice packet that it forwards, and for each client that is merely there.

#include <sys/socket.h>
#include <unistd.h>

#include <numeric>

#include "support/heap.hpp"
#include "support/report.hpp"
#include "support/server_net/login_rig.hpp"
#include "support/wait.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::net;

namespace {

constexpr std::size_t listener_count = 50;
constexpr std::size_t frame_size = 80;
constexpr int rounds = 200;
// A round makes 20 × 50 = 1000 copies. Listeners are drained only after the whole burst, so each
// receive buffer has to hold 20 datagrams at once.
constexpr int packets_per_round = 20;

class Loopback_Socket {
public:
    // Port 0 lets the kernel pick a free port. getsockname then reads back the port it chose, and
    // that becomes the address others send to.
    Loopback_Socket() {
        const auto any_port = test::endpoint("127.0.0.1", 0);
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        if (bind(m_descriptor, any_port.data(), any_port.size()) != 0) std::abort();
        getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&bound), &size);
        address = {ZV_Endpoint_Both::VT_UDP, reinterpret_cast<sockaddr*>(&bound), size};
    }
    Loopback_Socket(const Loopback_Socket&) = delete;
    ~Loopback_Socket() { close(m_descriptor); }

    void send(Byte_View datagram, const ZV_Endpoint_Both& to) const {
        sendto(m_descriptor, datagram.data(), datagram.size(), 0, to.data(), to.size());
    }

    // Reading one byte is enough, since recv discards the rest of a UDP datagram, so each
    // successful call is one arrival. A result of 0 is an empty datagram and counts too; the loop
    // ends at -1, once the queue is empty.
    int drain() const {
        int count = 0;
        for (char byte; recv(m_descriptor, &byte, 1, MSG_DONTWAIT) >= 0;) ++count;
        return count;
    }

    ZV_Endpoint_Both address;

private:
    const int m_descriptor = socket(AF_INET, SOCK_DGRAM, 0);
};

/// Shows the rig its real socket.
struct Origin_Catcher final : Datagram_Filter, test::Mailbox<Packet_Origin> {
    bool handlePacket(Byte_View, const Packet_Origin& origin) override {
        post(origin);
        return true;
    }
    void shutdown() override {}
};

/// Seconds of processor time for each datagram that arrives.
double cost_of_round(std::span<const Loopback_Socket> listeners, const auto& send_to_all) {
    const auto start = bench::thread_cpu_time();
    for (int packet = 0; packet < packets_per_round; ++packet) send_to_all();
    // The clock is read before the drain, so counting arrivals costs nothing here. Only work on
    // the calling thread is included.
    const auto spent = bench::thread_cpu_time() - start;
    int arrived = 0;
    for (const auto& listener : listeners) arrived += listener.drain();
    return spent.count() / arrived;
}

// Sorts its own copy and takes the upper middle: of 200 values, the one at index 100. The list
// must not be empty.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main() {
    const auto catcher = std::make_shared<Origin_Catcher>();
    test::Login_Rig rig([&](const Filtered_Socket&) { return catcher; });
    const Loopback_Socket bare;
    rig.udp.run();
    // The empty datagram serves only to make the catcher post an origin, from which the next line
    // takes the socket. The transport has to be running by then.
    bare.send({}, rig.server.get_binding_endpoints().at(0));
    rig.socket = catcher->next().value().socket;

    const std::array<Loopback_Socket, listener_count> listeners;
    std::array<std::uint16_t, listener_count> ids;
    // Ids run from 1 to 50, so id 1 belongs to listeners[0].
    std::iota(ids.begin(), ids.end(), 1);
    // Taken after the listeners exist, so they are not charged to the clients.
    const std::size_t heap_before = test::heap_in_use();
    for (const std::uint16_t id : ids) {
        rig.log_in(id, listeners[id - 1].address);
        // Emptied after each login, so that these entries do not add to the heap growth read after
        // the loop.
        rig.clients.clear();
        rig.tick_limiter(PacketLimiter::ticks_per_window);
    }
    // For example, growth of 3,276,800 bytes over 50 clients gives 64 KiB each.
    const double kib_each = static_cast<double>(test::heap_in_use() - heap_before) / listener_count / 1024;
    bench::report({"server transport: memory of an idle client", bench::quantity(kib_each, "KiB"), "",
                   "at most 128 KiB in all", kib_each <= 128});

    rig.udp.live = true;
    const Bytes frame(frame_size);
    const Bytes datagram(Voice_Layout::fixed_header_size + frame_size);
    std::vector<double> relayed;
    std::vector<double> plain;
    for (int round = 0; round < rounds; ++round) {
        // Both kinds of round alternate, so a change in the machine's speed during the run touches
        // both medians alike.
        relayed.push_back(cost_of_round(listeners, [&] {
            rig.server.relay_voice({{.data = frame, .codec = 4}, Voice_Relay{}}, ids);
        }));
        plain.push_back(cost_of_round(listeners, [&] {
            for (const auto& listener : listeners) bare.send(datagram, listener.address);
        }));
    }
    bench::report({"server transport: an encrypted copy of a voice packet",
                   bench::quantity(median(relayed) * 1e6, "µs"),
                   bench::quantity(median(plain) * 1e6, "µs") + " for a bare sendto", "at most 1.5 times that",
                   median(relayed) <= 1.5 * median(plain)});
}
