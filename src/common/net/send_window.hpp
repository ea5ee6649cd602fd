#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

#include "common/packet/outgoing_command.hpp"

namespace com::zentravox {

/// Which of a connection's waiting packets is meant.
struct Waiter_Key {
    Packet_Type type;
    Packet_Number number;
};

/// When a connection's waiting packets are to go again, soonest first. Equal times keep their order.
using Resend_Schedule = std::multimap<std::uint64_t, Waiter_Key>;

/// A sent command packet, kept as it went out until it is acknowledged.
struct AckWaiter {
    /// Counts a try, and says whether there is time left for it. An unmarked packet has its time from its first
    /// sending or from the peer's last sign of progress, whichever is later: a peer may hold a command back while it
    /// works through what it owes us.
    /// @param[out] complaint  Set when the clock has jumped.
    /// @param peer_progress   When the peer last made progress, if it has.
    bool nextTry(std::uint64_t now, std::string_view& complaint, std::optional<std::uint64_t> peer_progress = {});

    OutgoingResendingPacket packet;
    std::uint64_t first_sent; ///< Or, if later, when the peer last made progress.
    std::uint32_t tries = 0;
    std::optional<Resend_Schedule::iterator> due; ///< Its place in the schedule, once it has one.
};

/// The command packets of a connection between their numbering and their acknowledgement. Both command types queue
/// behind one congestion window, which counts bytes.
class Send_Window {
public:
    /// Per type: the most packets queued, and the most IDs from the oldest unacknowledged packet to the newest.
    static constexpr std::size_t queue_limit = 32768;
    static constexpr std::size_t ack_window_size = 128;
    /// Beyond so many queued packets of both types, a server takes a new command packet from the peer only for one
    /// that the peer acknowledged meanwhile, and only once the queue is shorter than when it took the last one. What
    /// it has taken already can still be answered: the rest of the queue holds the answers to every command that the
    /// peer can have waiting.
    static constexpr std::size_t hold_back_depth = queue_limit / 2;
    /// How many such packets a peer may have in hand: what its window can have under way.
    static constexpr std::size_t most_hold_back_credit = ack_window_size;

    explicit Send_Window(std::size_t mtu) : m_CongestionWindow(mtu) {}

    bool has_room(Packet_Type type, std::size_t packets) const;

    /// Takes numbered and encrypted packets, in the order of their numbers.
    void enqueue(OutgoingResendingPacket packet);

    /// The next packet that may leave, which from now on waits for its acknowledgement. Null if there is none.
    AckWaiter* launch_next(std::uint64_t now);

    AckWaiter* find(Packet_Type type, Packet_Number number);
    bool isAckWaiter(Packet_Type type, std::uint16_t id) { return stream(type).find(id) != nullptr; }

    /// When the packet is to go again.
    void set_due(AckWaiter& waiter, std::uint64_t time);

    /// The waiting packet that is due soonest, if its time has come. A time far ahead counts as come: the clock went
    /// back.
    AckWaiter* take_due(std::uint64_t now);

    /// When the next packet is due, if any is waiting.
    std::optional<std::uint64_t> next_due() const;

    /// False for a packet that nothing waits for.
    bool acknowledge(Packet_Type type, std::uint16_t id);

    /// A resend is the sign of congestion.
    void note_resend(std::size_t mtu);

    bool ackWaiterTooLarge() const;
    /// The packets of both types that have not left yet.
    std::size_t queued() const { return m_streams[0].queue.size() + m_streams[1].queue.size(); }
    std::size_t waiter_count(Packet_Type type) const;

    /// Whether no packet up to this number is queued or waiting.
    bool is_through(Packet_Type type, Packet_Number number) const;

    void removeAckWaiters();

    /// Lets a connection's last command leave at once, at the cost of the low-priority ones under way.
    void make_way_for_final();

    /// Has a connection's last command wait until every low-priority packet queued before it has been acknowledged,
    /// so that what was asked for before a goodbye arrives before it. Nothing low may be queued after the goodbye.
    void put_final_behind_low() { m_final_waits_for_low = true; }

    /// Whether no packet of the type is queued or waiting.
    bool is_idle(Packet_Type type) const { return stream(type).queue.empty() && stream(type).waiters.empty(); }

    void clear();

private:
    struct Stream {
        /// The slot of a waiting packet, or null.
        std::optional<AckWaiter>* find(Packet_Number number);
        std::optional<AckWaiter>* find(std::uint16_t id);

        std::deque<OutgoingResendingPacket> queue;
        std::deque<std::optional<AckWaiter>> waiters; ///< Consecutive numbers. The first is never empty.
    };

    Stream& stream(Packet_Type type) { return m_streams[type == Packet_Type::COMMAND ? 0 : 1]; }
    const Stream& stream(Packet_Type type) const { return m_streams[type == Packet_Type::COMMAND ? 0 : 1]; }
    bool may_launch(const Stream& stream) const;
    void grow(std::size_t acknowledged_bytes);
    void forget_waiters(Stream& stream);

    std::array<Stream, 2> m_streams;
    Resend_Schedule m_schedule;
    std::size_t m_CongestionWindow;
    std::size_t m_BytesInFlight = 0;
    std::size_t m_SlowStartThreshold = std::numeric_limits<std::size_t>::max();
    bool m_final_waits_for_low = false;
};

} // namespace com::zentravox
