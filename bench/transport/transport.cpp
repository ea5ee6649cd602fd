// What the transport costs a server: processor time for each relayed copy of voice, and memory for each connection.

#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "support/report.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::bench {
namespace {

constexpr std::uint16_t listener_count = 50;
constexpr std::size_t frame_size = 84;
// The bare sendto baseline uses this size, so that it carries as much as a voice header and frame
// together.
constexpr std::size_t datagram_size = Voice_Layout::fixed_header_size + frame_size;

class Loopback_Socket {
public:
    Loopback_Socket() {
        const auto any_port = test::endpoint("127.0.0.1", 0);
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        if (bind(m_descriptor, any_port.data(), any_port.size()) != 0) std::abort();
        getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&bound), &size);
        address = {ZV_Endpoint_Both::VT_UDP, reinterpret_cast<const sockaddr*>(&bound), size};
    }
    Loopback_Socket(const Loopback_Socket&) = delete;
    // Closing the descriptor here is why copying is deleted: a copy would close the same one a
    // second time.
    ~Loopback_Socket() { close(m_descriptor); }

    void send_to(const Loopback_Socket& other) const {
        const std::array<char, datagram_size> datagram{};
        sendto(m_descriptor, datagram.data(), datagram.size(), 0, other.address.data(), other.address.size());
    }

    // Each recv takes one whole datagram off the queue, though it keeps a single byte. An empty
    // datagram would end the count early, but the baseline's datagrams always have a header's
    // length and more.
    std::size_t drain() const {
        std::size_t count = 0;
        for (char byte; recv(m_descriptor, &byte, 1, MSG_DONTWAIT) > 0;) ++count;
        return count;
    }

    ZV_Endpoint_Both address;

private:
    int m_descriptor = socket(AF_INET, SOCK_DGRAM, 0);
};

using Listeners = std::array<Loopback_Socket, listener_count>;

/// Microseconds for each copy that arrived, in one run that fits the listeners' buffers.
double time_run(const Listeners& listeners, auto send_to_all) {
    const auto start = thread_cpu_time();
    // A run makes 50 × 50 = 2500 copies, and each listener has to hold 50 of them until the drain
    // below.
    for (int i = 0; i < 50; ++i) send_to_all();
    const auto time = thread_cpu_time() - start;
    std::size_t copies = 0;
    for (const auto& listener : listeners) copies += listener.drain();
    // Dividing by arrivals, not by sends, means that a lost copy raises the figure. For example,
    // 0.005 s over 2500 copies is 2 µs.
    return time.count() * 1e6 / static_cast<double>(copies);
}

// With 100 runs this is the value at index 50 after sorting, so a few disturbed runs hardly move
// it. It needs at least one value.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Sets the cipher before the keys are agreed, and accepts the client under its id last. Both
// benchmarks use it, so their connections are set up alike.
void log_in(test::Plain_Server& engine, std::uint16_t client_id, const Packet_Origin& route) {
    const auto connection = engine.add_connection(route);
    connection->set_protocol_encryption_cipher(Protocol_Encryption_Cipher::AES_256);
    test::agree_on_keys(*connection);
    engine.acceptConnection(route.peer, client_id, connection.get(), true, true);
}

void measure_relay() {
    const Listeners listeners;
    const Loopback_Socket bare;
    test::Plain_Udp_Server udp;
    test::Recording_Sink sink;
    // Declared after the transport and the sink it is given, so it is destroyed before them.
    test::Plain_Server engine(udp, sink);
    const auto socket = udp.bind(engine, "0.0.0.0");
    std::vector<std::uint16_t> receivers;
    for (const auto& listener : listeners) {
        // The size is read before the push, so ids start at 1 and end at 50.
        receivers.push_back(static_cast<std::uint16_t>(receivers.size() + 1));
        log_in(engine, receivers.back(),
               {.peer = listener.address, .socket = socket, .local = Packet_Info{.address = {127, 0, 0, 1}}});
    }

    const Bytes frame(frame_size);
    std::vector<double> ours;
    std::vector<double> baseline;
    // Each pass times both ways of sending back to back, so slow spells of the machine affect
    // both.
    for (int run = 0; run < 100; ++run) {
        ours.push_back(time_run(listeners, [&] { engine.relay_voice({{.data = frame}, Voice_Relay{}}, receivers); }));
        baseline.push_back(time_run(listeners, [&] {
            for (const auto& listener : listeners) bare.send_to(listener);
        }));
    }
    report({"engine: relayed copy of voice, AES-256", quantity(median(ours), "µs"),
            quantity(median(baseline), "µs") + " (sendto)", "at most 1.5 x", median(ours) <= 1.5 * median(baseline)});
}

void measure_memory() {
    constexpr std::uint16_t count = 1000;
    test::Recording_Transmission transmission;
    test::Recording_Sink sink;
    test::Plain_Server engine(transmission, sink);
    // Read once the engine exists, so its fixed cost is not spread over the connections.
    const std::size_t before = mallinfo2().uordblks;
    // The id doubles as the port, which gives 1000 distinct peers on one address.
    for (std::uint16_t id = 1; id <= count; ++id) log_in(engine, id, {.peer = test::endpoint("192.0.2.1", id)});
    // For example, growth of 16,384,000 bytes over 1000 connections is 16 KiB each.
    const double kibibytes = static_cast<double>(mallinfo2().uordblks - before) / count / 1024;
    report({"engine: memory of an idle connection", quantity(kibibytes, "KiB"), "", "at most 32 KiB", kibibytes <= 32});
}

} // namespace
} // namespace com::zentravox::bench

int main() {
    com::zentravox::bench::measure_relay();
    com::zentravox::bench::measure_memory();
}
