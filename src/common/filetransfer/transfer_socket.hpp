#pragma once

#include <cstddef>

#include <boost/asio/ip/tcp.hpp>

namespace com::zentravox::commonlib {

/// The connection of one transfer. What these members ask of the system is done as well as it can be, and never fails.
///
/// Any thread may close it under the loop's mutex. Asio's composed reads and writes go on without that mutex, so use
/// only the single operations.
class Transfer_Socket : public boost::asio::ip::tcp::socket {
public:
    using boost::asio::ip::tcp::socket::basic_stream_socket;

    /// A synchronous read or write that would have to wait fails with `would_block`.
    void never_block();

    /// Has the system take little more than it can send at once, so that writes complete at the pace of the peer.
    void keep_send_queue_short(std::size_t bytes);

    /// The bytes that have been written and that the peer has not yet acknowledged.
    std::size_t send_queue_size();

    /// As the last, but without the end of stream, which the system counts as a byte until the peer acknowledges it.
    std::size_t unacknowledged_data();

    /// Whether the peer has acknowledged all that was sent, and the rest of the queue waits for it to make room.
    bool is_held_back();

    /// After each of these the peer reads an end of stream.
    void end_sending();
    void close_in_order();

    /// The peer reads an error, which tells a sender that its file has not arrived.
    void close_with_reset();
};

} // namespace com::zentravox::commonlib
