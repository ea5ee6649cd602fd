#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/clock.hpp"
#include "common/time/periodic_timer.hpp"
#include "server/webrtc/packet.hpp"
#include "server/webrtc/sctp/data_channel.hpp"

struct socket;

namespace com::zentravox::server::webrtc {

class Sctp_Association;

/// Keeps usrsctp running, on the process-wide timer and without raw sockets. One exists at a time, and outlives every
/// association.
class Sctp_Stack {
public:
    /// @param clock  The stack's timers see as much time pass as this clock does.
    explicit Sctp_Stack(const Clock& clock = Clock::steady());
    ~Sctp_Stack();

    /// Runs the timers that are due, as the process-wide timer does every few milliseconds.
    void run_timers();

private:
    std::unordered_map<void*, Sctp_Association*> m_associations; ///< By their addresses.
    const Clock& m_clock;
    Clock::time_point m_last_run; ///< Guarded by the stack's lock.
    Function_Timer m_timer;
};

struct Sctp_Message {
    Payload_Protocol protocol;
    std::uint16_t stream;
    Bytes data;
};

/// One SCTP association, whose packets its owner carries. Any thread may call it.
///
/// The stack's hooks only collect, and the owner takes the results after each call. So none of the owner's code runs
/// inside the stack, where it could enter the stack again or end the association under it.
class Sctp_Association {
public:
    /// What may wait for the peer's acknowledgement.
    static constexpr int send_buffer_size = 8 * 1024 * 1024;
    static constexpr std::uint32_t most_queued_chunks = 32768;
    /// How long a packet waits for its acknowledgement before it goes again: at first, and at most once the waits
    /// have doubled for each loss.
    static constexpr std::chrono::milliseconds first_timeout{1000}, longest_timeout{3000};

    /// Readies the socket. Throws std::runtime_error.
    /// @param on_timer_output  Tells that a timer has left packets to take, or has ended the association. It must
    ///                         return without calling the stack.
    Sctp_Association(std::size_t largest_packet, std::function<void()> on_timer_output);
    Sctp_Association(const Sctp_Association&) = delete;
    Sctp_Association& operator=(const Sctp_Association&) = delete;
    ~Sctp_Association();

    /// Begins to connect: call it once the packets can leave. The stack counts from here, and would take a wait
    /// before for losses, which back its timers off, and for a round trip. False, and logged, on failure.
    bool start();

    /// Answers the messages that the packet has completed. One that is too large to come in one piece is dropped.
    std::vector<Sctp_Message> input(Byte_View packet);

    /// Queues a reliable, ordered message. False, and logged, if the buffer is full or the association has ended.
    bool send(Payload_Protocol protocol, std::uint16_t stream, Byte_View message);

    /// Ends the sending side, once all that is queued has been acknowledged. False if the association cannot end so.
    bool sctpShutdown();

    /// Whether the association is over: both sides have shut down, or it was lost or aborted.
    bool has_ended() const;

    std::vector<Packet> take_output();

private:
    friend class Sctp_Stack;
    struct Hooks;

    bool open();
    void close();

    void* const m_address; ///< A number that is never used again, so that a late packet finds nobody.
    const std::function<void()> m_on_timer_output;
    const std::size_t m_largest_packet;

    // Guarded by the lock of the whole stack.
    struct socket* m_socket = nullptr;
    std::vector<Packet> m_output;
    std::vector<Sctp_Message> m_messages;
    bool m_inside_partial_message = false;
    bool m_has_ended = false;
};

} // namespace com::zentravox::server::webrtc
