#include "common/net/udp_socket.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "common/net/local_addresses.hpp"
#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

/// A longer datagram is cut.
constexpr std::size_t receive_size(Role role) {
    return role == Role::server ? 1472 : 2048;
}

/// After this many datagrams of one socket, a server's thread lets the other sockets have their turn.
constexpr int datagrams_per_turn = 64;

constexpr Log_Channel logger(Role role) {
    return {role == Role::server ? "UDPServers" : "UDPClient"};
}

/// These only tell that a datagram of ours did not arrive, or that none is waiting.
bool is_routine(std::error_code error) {
    using enum std::errc;
    constexpr std::array routine{operation_would_block, interrupted, network_unreachable, host_unreachable,
                                 connection_refused};
    return std::ranges::any_of(routine, [&](std::errc code) { return error == code; });
}

/// What the hook leaves; nothing if that is no buffer.
Byte_Span pass_through(Datagram_Hook hook, Byte_Span datagram) {
    if (!hook) return datagram;
    auto* data = reinterpret_cast<char*>(datagram.data());
    auto size = static_cast<unsigned>(datagram.size());
    hook(&data, &size);
    return data ? Byte_Span(reinterpret_cast<std::uint8_t*>(data), size) : Byte_Span();
}

} // namespace

UDPSocket::UDPSocket(Role role, std::size_t thread_pool_size, Datagram_Hook incoming, Datagram_Hook outgoing)
    : m_role(role),
      m_thread_count(thread_pool_size),
      m_incoming_hook(incoming),
      m_outgoing_hook(outgoing),
      m_context(std::make_unique<boost::asio::io_context>()) {
    ZVX_ASSERT(thread_pool_size > 0 && thread_pool_size < 31, "UDPSockets");
}

UDPSocket::~UDPSocket() {
    stop();
    for (const auto& [id, socket] : m_sockets) socket->close();
}

void UDPSocket::run() {
    const std::scoped_lock lock(m_run_mutex, m_mutex);
    if (!m_threads.empty() || m_context->stopped()) return;
    while (m_threads.size() < m_thread_count) {
        m_threads.emplace_back([this] {
            ThreadHelper::setThreadName("zvx udp");
            const auto work = boost::asio::make_work_guard(*m_context);
            m_context->run();
        });
    }
    for (const auto& [id, socket] : m_sockets) schedule_new_read(socket, id);
}

void UDPSocket::stop() {
    const std::lock_guard run_lock(m_run_mutex);
    std::unique_lock lock(m_mutex);
    if (m_threads.empty()) return;
    auto threads = std::exchange(m_threads, {});
    const auto sockets = std::exchange(m_sockets, {});
    lock.unlock();

    for (const auto& [id, socket] : sockets) socket->close();
    m_context->stop();
    for (auto& thread : threads) thread.join();
}

bool UDPSocket::add_sockets(std::span<const std::shared_ptr<UDPSocketData>> sockets) {
    const std::lock_guard lock(m_mutex);
    const bool is_running = !m_threads.empty();
    for (const auto& socket : sockets) {
        const int id = next_socket_id();
        m_sockets.emplace(id, socket);
        if (is_running) schedule_new_read(socket, id);
    }
    return is_running;
}

int UDPSocket::next_socket_id() {
    do {
        m_last_socket_id = m_last_socket_id == std::numeric_limits<int>::max() ? 1 : m_last_socket_id + 1;
    } while (m_sockets.contains(m_last_socket_id));
    return m_last_socket_id;
}

void UDPSocket::removeOwnerPorts(const TransmissionReceiveBase* owner) {
    std::vector<std::shared_ptr<UDPSocketData>> removed;
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_sockets, [&](const auto& entry) {
            if (!entry.second->is_owned_by(owner)) return false;
            removed.push_back(entry.second);
            return true;
        });
    }
    for (const auto& socket : removed) socket->close();
}

void UDPSocket::schedule_new_read(const std::shared_ptr<UDPSocketData>& socket, int socket_id) {
    socket->when_readable([this, socket, socket_id] { read_waiting(socket, socket_id); });
}

void UDPSocket::read_waiting(const std::shared_ptr<UDPSocketData>& socket, int socket_id) {
    std::array<std::uint8_t, receive_size(Role::client)> buffer;
    for (int count = 0; count < datagrams_per_turn; ++count) {
        Byte_Span datagram = Byte_Span(buffer).first(receive_size(m_role));
        Packet_Origin origin{.socket_id = socket_id, .socket = socket};
        if (const auto error = socket->receive(datagram, origin)) {
            if (!is_routine(error)) logger(m_role).error(error.message());
            break;
        }
        if (m_role == Role::client) {
            schedule_new_read(socket, socket_id);
            return handle_receive_from(*socket, datagram, std::move(origin));
        }
        handle_receive_from(*socket, datagram, std::move(origin));
    }
    schedule_new_read(socket, socket_id);
}

void UDPSocket::handle_receive_from(UDPSocketData& socket, Byte_Span datagram, Packet_Origin origin) try {
    const std::shared_lock lock(socket.m_delivery_mutex);
    if (socket.m_closed || socket.intercept(datagram, origin) || datagram.empty()) return;
    const Byte_View hooked = pass_through(m_incoming_hook, datagram);
    if (hooked.empty() || hooked.size() > receive_size(m_role)) return;
    socket.m_owner->inPacket(IncomingPacket(m_role, to_bytes(hooked), std::move(origin)));
} catch (const std::exception& failure) {
    // It costs one datagram, and must not cost the host its process.
    logger(m_role).error("dropped a datagram: ", failure.what());
}

void UDPSocket::sendData(Byte_Span datagram, const Packet_Origin& route) {
    const Routed_Datagram hooked{pass_through(m_outgoing_hook, datagram), route};
    if (!hooked.bytes.empty()) send_on_one_socket({&hooked, 1});
}

void UDPSocket::send_batch(std::span<const Routed_Datagram> datagrams) {
    // A hook may answer every call with the same buffer.
    if (m_outgoing_hook) return Transmission::send_batch(datagrams);
    while (!datagrams.empty()) {
        const auto on_other_socket = [&](const Routed_Datagram& datagram) {
            return datagram.route.socket != datagrams.front().route.socket;
        };
        const auto end = std::ranges::find_if(datagrams, on_other_socket);
        send_on_one_socket({datagrams.begin(), end});
        datagrams = {end, datagrams.end()};
    }
}

void UDPSocket::send_on_one_socket(std::span<const Routed_Datagram> datagrams) {
    auto* const socket = dynamic_cast<UDPSocketData*>(datagrams.front().route.socket.get());
    ZVX_ASSERT(socket != nullptr, logger(m_role).name);
    const std::error_code error = socket->send(datagrams);
    // For a client a failure is an everyday loss: its network comes and goes.
    if (error && m_role == Role::server && m_send_warning.allow(Clock::steady())) {
        logger(m_role).warning("UDP packet send returned error : ", error.message());
    }
}

std::vector<std::thread::id> UDPSocket::getThreaIDList() const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::thread::id> ids;
    for (const auto& thread : m_threads) ids.push_back(thread.get_id());
    return ids;
}

std::vector<ZV_Endpoint_Both> UDPSocket::get_local_bindings() const {
    const std::lock_guard lock(m_mutex);
    std::vector<ZV_Endpoint_Both> endpoints;
    for (const auto& [id, socket] : m_sockets) endpoints.push_back(socket->local_endpoint());
    return endpoints;
}

std::vector<std::string> UDPSocket::get_binding_ips() const {
    return to_binding_ips(sorted_endpoints(get_local_bindings()));
}

std::vector<std::string> UDPSocket::get_binding_endpoints(std::uint16_t port) const {
    auto endpoints = sorted_endpoints(get_local_bindings());
    if (port != 0) std::erase_if(endpoints, [port](const auto& endpoint) { return endpoint.get_port() != port; });
    return to_binding_endpoints(endpoints);
}

} // namespace com::zentravox
