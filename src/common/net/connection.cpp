#include "common/net/connection.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "common/packet/quicklz.hpp"
#include "strings/concat.hpp"

namespace com::zentravox {

namespace {

constexpr std::uint64_t stale_time = 10'000;
constexpr std::uint64_t shutdown_time = 5'000;

std::uint64_t next_link_id() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

/// The payload of the longest split command that a receiver of the role takes, compressed or stored.
constexpr std::size_t largest_split_command(Role receiver) {
    return IncomingResendingPacket::largest_joined(receiver) + qlz_largest_growth;
}

/// The memory that one peer may have a connection hold for it.
constexpr std::size_t most_pinned_by_a_peer = 4 << 20;

/// What may wait while a command is handed over: room for a largest command in fragments, with what each costs
/// beyond its bytes.
constexpr std::size_t most_held_in_delivery(Role receiver) {
    return std::min(2 * largest_split_command(receiver), most_pinned_by_a_peer);
}

/// What the headers and bookkeeping of one split command's fragments may cost. Fragments cut for either path cost less
/// than half their payload beyond it, so this stops only a peer that cuts them far smaller.
constexpr std::size_t most_kept_beyond_payload(Role receiver) {
    return largest_split_command(receiver);
}

} // namespace

Connection::Connection(Role role, Packet_Origin route, const Clock& clock)
    : m_role(role),
      m_clock(clock),
      m_link_id(next_link_id()),
      m_ConnectedTimer(true, clock),
      m_route(std::move(route)),
      m_LastAddressChange(true, clock),
      m_LastReceivedTimer(true, clock),
      m_statistics(now()),
      m_sort_lists{
          Sort_List(largest_split_command(role), most_held_in_delivery(role), most_kept_beyond_payload(role)),
          Sort_List(largest_split_command(role), most_held_in_delivery(role), most_kept_beyond_payload(role),
                    acknowledges_on_hand_over(Packet_Type::COMMAND_LOW) ? Sort_List::Acknowledgement::on_hand_over
                                                                        : Sort_List::Acknowledgement::on_arrival)},
      m_send_window(mtu()),
      m_peer_report(role) {}

Error Connection::migratePendingToAccepted(std::uint16_t client_id) {
    const Lock lock(m_mutex);
    if (client_id == 0 || isAccepted() || isDead()) return Error::invalid_client_id;
    m_iClientID = client_id;
    m_send_window.removeAckWaiters();
    return Error::ok;
}

Packet_Origin Connection::route() const {
    const Lock lock(m_mutex);
    return m_route;
}

ZV_Endpoint_Both Connection::getRemoteEndpoint() const {
    const Lock lock(m_mutex);
    return m_route.peer;
}

int Connection::getSocketID() const {
    const Lock lock(m_mutex);
    return m_route.socket_id;
}

void Connection::resetLastReceivedTimer() {
    const Lock lock(m_mutex);
    m_LastReceivedTimer.start();
}

bool Connection::isStale() const {
    const Lock lock(m_mutex);
    return m_LastReceivedTimer.timeElapsed(stale_time);
}

void Connection::set_dead() {
    const Lock lock(m_mutex);
    if (m_IsDead.exchange(true)) return;
    m_FinalPacketTime = now();
    m_send_window.clear();
}

bool Connection::has_final_packet() const {
    const Lock lock(m_mutex);
    return m_GotFinalPacket.has_value();
}

bool Connection::is_final_packet_acknowledged() const {
    const Lock lock(m_mutex);
    return m_GotFinalPacket && !isDead() && m_send_window.is_through(Packet_Type::COMMAND, *m_GotFinalPacket) &&
           (m_role == Role::server || m_send_window.is_idle(Packet_Type::COMMAND_LOW));
}

bool Connection::longTimeSinceShutDown() const {
    const Lock lock(m_mutex);
    return m_FinalPacketTime && (now() > *m_FinalPacketTime + shutdown_time || now() < *m_FinalPacketTime);
}

std::string Connection::getPrintable() const {
    const Lock lock(m_mutex);
    std::string text = isAccepted() ? concat("Accepted Connection(", getClientID(), ")") : "Pending Connection";
    text += concat(", to: ", m_route.peer.get_ip_address(), ":", m_route.peer.get_port(),
                   ", socketID: ", m_route.socket_id);
    if (m_FinalPacketTime) {
        text += concat(", timeSinceShutdown = ", *m_FinalPacketTime, ", currentTime = ", now(),
                       ", #COMMAND Waiters: ", m_send_window.waiter_count(Packet_Type::COMMAND));
    }
    return text;
}

} // namespace com::zentravox
