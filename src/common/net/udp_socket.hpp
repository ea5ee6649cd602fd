#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/net/udp_socket_data.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox {

/// A host's look at a datagram. It may change the bytes or the size, or point to a buffer that stays its own.
using Datagram_Hook = void (*)(char** data, unsigned int* size);

/// The UDP sockets of a library and the threads that read them. A subclass only decides what to bind.
///
/// A server hands the datagrams of one socket over one after the other. A client, whose owners do their work on these
/// threads, lets another thread take the next one meanwhile.
class UDPSocket : public Transmission {
public:
    ~UDPSocket() override;

    /// Starts the threads. After `stop` it cannot be started again.
    void run();

    /// Closes all sockets and joins the threads, so it must not be called from one of them.
    void stop();

    /// Closes an owner's sockets. It waits for the owner's `inPacket` calls, and none follows.
    void removeOwnerPorts(const TransmissionReceiveBase* owner);

    void sendData(Byte_Span datagram, const Packet_Origin& route) override;
    void send_batch(std::span<const Routed_Datagram> datagrams) override;
    std::size_t getPerPacketOverhead() const override { return 28; }

    std::vector<std::thread::id> getThreaIDList() const;

    /// In the order of the socket IDs.
    std::vector<ZV_Endpoint_Both> get_local_bindings() const;

    /// Sorted, and each once. Port 0 stands for all ports.
    std::vector<std::string> get_binding_ips() const;
    std::vector<std::string> get_binding_endpoints(std::uint16_t port) const;

protected:
    /// @param thread_pool_size  1 to 30.
    UDPSocket(Role role, std::size_t thread_pool_size, Datagram_Hook incoming, Datagram_Hook outgoing);

    boost::asio::io_context& io_context() { return *m_context; }

    /// Gives each socket an ID and has it read, at once or from `run` on. False if the threads are not running.
    bool add_sockets(std::span<const std::shared_ptr<UDPSocketData>> sockets);

private:
    using Socket_Map = std::map<int, std::shared_ptr<UDPSocketData>>;

    int next_socket_id();
    void schedule_new_read(const std::shared_ptr<UDPSocketData>& socket, int socket_id);
    void read_waiting(const std::shared_ptr<UDPSocketData>& socket, int socket_id);
    void handle_receive_from(UDPSocketData& socket, Byte_Span datagram, Packet_Origin origin);
    void send_on_one_socket(std::span<const Routed_Datagram> datagrams);

    const Role m_role;
    const std::size_t m_thread_count;
    const Datagram_Hook m_incoming_hook;
    const Datagram_Hook m_outgoing_hook;
    const std::unique_ptr<boost::asio::io_context> m_context;

    /// A stranger can make every answer fail, by sending from port 0.
    Log_Throttle m_send_warning{std::chrono::seconds(10)};

    std::mutex m_run_mutex; ///< Serialises `run` and `stop`.

    mutable std::mutex m_mutex; ///< Guards all that follows. Never held while waiting for a thread of the pool.
    std::vector<std::thread> m_threads;
    Socket_Map m_sockets;
    int m_last_socket_id = 0;
};

} // namespace com::zentravox
