/*
 * Moves a connection's command packets from one queue per type into slots that wait for
 * acknowledgement, paced by a shared congestion window. A launched packet has no place in the
 * resend schedule until `set_due` gives it one, and `take_due` removes that place again, so it has
 * to be set anew for each further resend. `nextTry` tells whether a packet still has time left. An
 * acknowledgement gives back the slot, its schedule entry and its bytes together, so that no entry
 * outlives its waiter.
 */
#include "common/net/send_window.hpp"

#include <algorithm>

namespace com::zentravox {

namespace {

constexpr std::size_t largest_congestion_window = 1024 * 1024;

constexpr std::uint64_t give_up_time = 18'000;
constexpr std::uint64_t marked_give_up_time = 5'000;

/// No try comes later than this on a sound clock. On any other, the tries are counted instead.
constexpr std::uint64_t latest_plausible_try = 36'000;
constexpr std::uint32_t tries_without_clock = 10;

/// No resend interval is this long, so a packet due further ahead shows that the clock went back.
constexpr std::uint64_t furthest_due_time = 20'000;

} // namespace

bool AckWaiter::nextTry(std::uint64_t now, std::string_view& complaint, std::optional<std::uint64_t> peer_progress) {
    ++tries;
    // A login or a goodbye is not waited for longer however the peer fares otherwise.
    const bool is_marked = packet.isInitialPacket() || packet.isFinalPacket();
    // Progress only moves the start forward, and not past `now`: a start in the future would look
    // like a clock fault below.
    if (!is_marked && peer_progress && *peer_progress > first_sent && *peer_progress <= now)
        first_sent = *peer_progress;
    if (now < first_sent || now > first_sent + latest_plausible_try) {
        complaint = now < first_sent ? "detected incorrectly running system clock (<)"
                                     : "detected incorrectly running system clock (>)";
        // From here the ordinary deadline runs afresh. For this try the count alone decides, and
        // the tenth is refused.
        first_sent = now;
        return tries < tries_without_clock;
    }
    return now < first_sent + (is_marked ? marked_give_up_time : give_up_time);
}

bool Send_Window::has_room(Packet_Type type, std::size_t packets) const {
    return stream(type).queue.size() + packets <= queue_limit;
}

// Checks no limit itself; `has_room` has to be asked before.
void Send_Window::enqueue(OutgoingResendingPacket packet) {
    stream(packet.getType()).queue.push_back(std::move(packet));
}

bool Send_Window::may_launch(const Stream& stream) const {
    // The size counts emptied slots too: with 10 unacknowledged and 11 to 137 acknowledged it is
    // still 128, so 138 has to wait.
    if (stream.queue.empty() || stream.waiters.size() >= ack_window_size) return false;
    if (m_final_waits_for_low && stream.queue.front().isFinalPacket() && !is_idle(Packet_Type::COMMAND_LOW)) {
        return false;
    }
    // A packet that was cut for a larger MTU than the peer's present one must not wait for ever.
    return m_BytesInFlight == 0 || m_BytesInFlight + stream.queue.front().getPacketSize() <= m_CongestionWindow;
}

AckWaiter* Send_Window::launch_next(std::uint64_t now) {
    // `COMMAND` is asked first, but while its front packet is held back a low-priority one may
    // still go.
    for (Stream& stream : m_streams) {
        if (!may_launch(stream)) continue;
        m_BytesInFlight += stream.queue.front().getPacketSize();
        stream.waiters.emplace_back(AckWaiter{std::move(stream.queue.front()), now});
        stream.queue.pop_front();
        return &*stream.waiters.back();
    }
    return nullptr;
}

std::optional<AckWaiter>* Send_Window::Stream::find(Packet_Number number) {
    if (waiters.empty()) return nullptr;
    // The slots are consecutive, so the distance from the front is the index: with 40 in front, 43
    // is in slot 3. An empty slot there was acknowledged before.
    const std::int64_t offset = number - waiters.front()->packet.number();
    if (offset < 0 || offset >= std::ssize(waiters)) return nullptr;
    auto& slot = waiters[static_cast<std::size_t>(offset)];
    return slot ? &slot : nullptr;
}

std::optional<AckWaiter>* Send_Window::Stream::find(std::uint16_t id) {
    return waiters.empty() ? nullptr : find(waiters.front()->packet.number().nearest(id));
}

AckWaiter* Send_Window::find(Packet_Type type, Packet_Number number) {
    auto* const slot = stream(type).find(number);
    return slot ? &**slot : nullptr;
}

bool Send_Window::acknowledge(Packet_Type type, std::uint16_t id) {
    auto& waiters = stream(type).waiters;
    auto* const slot = stream(type).find(id);
    if (!slot) return false;

    const std::size_t size = (*slot)->packet.getPacketSize();
    // `make_way_for_final` zeroes the count while `COMMAND` packets still wait, so their later
    // acknowledgements could otherwise take it below zero.
    m_BytesInFlight -= std::min(m_BytesInFlight, size);
    grow(size);
    if ((*slot)->due) m_schedule.erase(*(*slot)->due);
    // Only emptied, since erasing a slot in the middle would shift the index of those behind it.
    // The loop then restores a filled front, which both `find` overloads dereference.
    slot->reset();
    while (!waiters.empty() && !waiters.front()) waiters.pop_front();
    return true;
}

void Send_Window::set_due(AckWaiter& waiter, std::uint64_t time) {
    if (waiter.due) m_schedule.erase(*waiter.due);
    waiter.due = m_schedule.emplace(time, Waiter_Key{waiter.packet.getType(), waiter.packet.number()});
}

AckWaiter* Send_Window::take_due(std::uint64_t now) {
    if (m_schedule.empty()) return nullptr;
    auto entry = m_schedule.begin();
    if (entry->first > now) {
        // Nothing is due, so the furthest entry is tested for a clock that went back: at 50,000,
        // an entry for 101,000 lies beyond 70,000 and is taken now.
        entry = std::prev(m_schedule.end());
        if (entry->first <= now + furthest_due_time) return nullptr;
    }
    AckWaiter* const waiter = find(entry->second.type, entry->second.number);
    m_schedule.erase(entry);
    // Every waiter leaves the schedule with its slot, so that one is there.
    waiter->due.reset();
    return waiter;
}

std::optional<std::uint64_t> Send_Window::next_due() const {
    if (m_schedule.empty()) return std::nullopt;
    return m_schedule.begin()->first;
}

void Send_Window::grow(std::size_t acknowledged_bytes) {
    const bool in_slow_start = m_CongestionWindow < m_SlowStartThreshold;
    // Past the threshold the growth is small: 1,000 bytes acknowledged at a window of 50,000 add
    // 20. The minimum of 1 keeps integer division from stopping it.
    const std::size_t growth =
        in_slow_start ? acknowledged_bytes
                      : std::max<std::size_t>(1, acknowledged_bytes * acknowledged_bytes / m_CongestionWindow);
    m_CongestionWindow = std::min(m_CongestionWindow + growth, largest_congestion_window);
}

void Send_Window::note_resend(std::size_t mtu) {
    // With more in flight than the window admits, an earlier resend has shrunk it for the same congestion.
    if (m_BytesInFlight > m_CongestionWindow) return;
    // The threshold must be taken before the window collapses. A window of 64,000 leaves 32,000,
    // up to which `grow` adds the full acknowledged size again.
    m_SlowStartThreshold = m_CongestionWindow / 2;
    m_CongestionWindow = mtu;
}

bool Send_Window::ackWaiterTooLarge() const {
    return std::ranges::any_of(m_streams,
                               [](const Stream& stream) { return stream.waiters.size() >= ack_window_size; });
}

std::size_t Send_Window::waiter_count(Packet_Type type) const {
    return static_cast<std::size_t>(
        std::ranges::count(stream(type).waiters, true, &std::optional<AckWaiter>::has_value));
}

bool Send_Window::is_through(Packet_Type type, Packet_Number number) const {
    const auto& [queue, waiters] = stream(type);
    if (!waiters.empty()) return waiters.front()->packet.number() > number;
    // Waiting packets have lower numbers than queued ones, so the queue matters only when none
    // wait. With both empty, any number counts as through.
    return queue.empty() || queue.front().number() > number;
}

// Leaves `m_BytesInFlight` alone; both callers reset it.
void Send_Window::forget_waiters(Stream& stream) {
    for (const auto& waiter : stream.waiters) {
        if (waiter && waiter->due) m_schedule.erase(*waiter->due);
    }
    stream.waiters.clear();
}

void Send_Window::removeAckWaiters() {
    for (Stream& stream : m_streams) forget_waiters(stream);
    m_BytesInFlight = 0;
}

void Send_Window::make_way_for_final() {
    forget_waiters(stream(Packet_Type::COMMAND_LOW));
    // With nothing counted in flight, `may_launch` admits the next packet whatever its size, even
    // though `COMMAND` packets may still be waiting.
    m_BytesInFlight = 0;
}

// The congestion window, its threshold and `m_final_waits_for_low` keep their values.
void Send_Window::clear() {
    removeAckWaiters();
    for (Stream& stream : m_streams) stream.queue.clear();
}

} // namespace com::zentravox
