// The steps that move a transfer's data. Each starts one operation, whose completion is the next step.
//
// While the socket is ready, the steps follow each other on the file service's I/O thread and no thread has to be
// woken. The loop's thread takes over only to wait for the peer or for bandwidth.

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include <boost/asio/buffer.hpp>

#include "common/filetransfer/file_errors.hpp"
#include "common/filetransfer/file_transfer.hpp"
#include "common/filetransfer/transfer_socket.hpp"
#include "log/log.hpp"

namespace com::zentravox::commonlib {
namespace {

namespace asio = boost::asio;
using Socket_Error = boost::system::error_code;

constexpr auto on_io_thread = asyncfile::Async_File::Completes_On::io_thread;

// Only the number is carried over, as a system error. `eof` belongs to asio's own category, so a
// caller has to deal with it before coming here.
Error socket_failure(const Socket_Error& error) {
    return system_error_to_zvx_error({error.value(), std::system_category()}, Error::file_input_output_error);
}

} // namespace

// The captured `self` keeps the transfer alive while the operation is under way. The state is
// looked at under the mutex, so a completion that arrives after the end is dropped.
template <class... Bound>
auto File_Transfer::then(auto step, Bound... bound) {
    return [self = shared_from_this(), step, bound...](const auto&... outcome) {
        const std::lock_guard lock(self->m_loop.mutex);
        if (self->state() == File_Transfer_State::ACTIVE) std::invoke(step, *self, outcome..., bound...);
    };
}

// `on_timer_expired` runs the queue with the mutex held, so this, unlike `then`, takes no lock.
void File_Transfer::retry_after_tick(auto step) {
    m_loop.starve_queue.push_back([self = shared_from_this(), step] {
        if (self->state() == File_Transfer_State::ACTIVE) std::invoke(step, *self);
    });
}

// With a `file_size` of 40000 and a position of 32768 this gives 7232, and at the end 0. The
// position must not pass `file_size`, or the unsigned difference would wrap round and give a full
// chunk.
std::size_t File_Transfer::next_chunk_size() const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(m_mutable.file_size - m_mutable.position(), chunk_size));
}

// `amount` refers into `tokens`, so it holds the wish before the call and the grant after it. The
// grant may be only a part or nothing, and nothing does not count as activity.
std::size_t File_Transfer::take_tokens(std::size_t wanted) {
    bandwidth::Tokens tokens;
    auto& amount = in_direction(m_immutable->sending_side, tokens);
    amount = wanted;
    m_bandwidth_leaf.try_commit_tokens(tokens);
    if (amount != 0) note_activity();
    return static_cast<std::size_t>(amount);
}

void File_Transfer::count_bytes(std::uint64_t bytes) {
    bandwidth::Up_Down<std::uint64_t> moved;
    in_direction(m_immutable->sending_side, moved) = bytes;
    m_transfer_calculator.add_bytes(m_loop.clock.now(), moved);
}

void File_Transfer::start_transfer(std::unique_ptr<Transfer_Socket> socket, bandwidth::Bandwidth_Limit_parent& limiter,
                                   bandwidth::BandwidthCalculator& calculator) {
    if (state() != File_Transfer_State::ACTIVE || m_socket) return;
    m_socket = std::move(socket);
    m_socket->never_block();
    m_bandwidth_leaf.set_parent(&limiter);
    m_transfer_calculator.set_parent(&calculator);

    if (m_immutable->is_sender()) {
        m_socket->keep_send_queue_short(chunk_size);
        do_next_disk_read();
    } else if (m_truncate_at_start) {
        m_file.async_truncate(then(&File_Transfer::on_truncated));
    } else {
        do_next_socket_read();
    }
}

void File_Transfer::on_truncated(std::error_code error) {
    if (error) return set_finished(system_error_to_zvx_error(error));
    do_next_socket_read();
}

void File_Transfer::do_next_socket_read() {
    const std::size_t wanted = next_chunk_size();
    if (wanted == 0) return await_close();

    const std::size_t granted = take_tokens(wanted);
    if (granted == 0) return retry_after_tick(&File_Transfer::do_next_socket_read);

    const auto space = asio::buffer(m_buffer, granted);
    Socket_Error error;
    const std::size_t received = m_socket->read_some(space, error);
    // What is at hand is taken directly, and only `would_block` leads to a wait. That wait keeps
    // to the same `granted` bytes and takes no new tokens.
    if (error != asio::error::would_block) return on_next_socket_read_done(error, received);
    m_socket->async_read_some(space, then(&File_Transfer::on_next_socket_read_done));
}

void File_Transfer::await_close() {
    note_activity();
    m_end_pending = true;
    m_socket->async_read_some(asio::buffer(m_buffer, 1), then(&File_Transfer::on_next_socket_read_done));
}

void File_Transfer::on_next_socket_read_done(const Socket_Error& error, std::size_t received) {
    if (!error && !m_end_pending) {
        count_bytes(received);
        // `transferred` moves on only when the write is done, so the position is still where these
        // bytes belong, and the buffer is not read into again before that.
        return m_file.async_write(Byte_View(m_buffer).first(received), m_mutable.position(),
                                  then(&File_Transfer::on_disk_write_done, received), on_io_thread);
    }
    if (m_soft_canceled && !m_server_side) return; // The server's word or the close wait will end it.
    if (error != asio::error::eof) return set_finished(socket_failure(error)); // Also a byte beyond the end.

    // A receiver that closes with bytes of ours still unacknowledged, or never sent, has not got the whole file.
    const bool is_whole = m_end_pending && (!m_immutable->is_sender() || m_socket->unacknowledged_data() == 0);
    // An end of stream after 30000 of 40000 bytes finds `m_end_pending` unset, and counts as a
    // lost connection unless a soft cancel explains it.
    const Error too_early = m_soft_canceled ? Error::file_transfer_canceled : Error::lost_file_transfer_connection;
    set_finished(is_whole ? Error::file_transfer_complete : too_early, m_delete_on_soft_cancel);
}

void File_Transfer::on_disk_write_done(std::error_code error, std::uint64_t written, std::size_t expected) {
    if (error) return set_finished(system_error_to_zvx_error(error));
    if (written != expected) {
        m_loop.thread.post([written, expected] {
            Log_Channel{}.error("No error was reported during the file write, but not enough bytes were written",
                                written, " / ", expected);
        });
        return set_finished(Error::file_input_output_error);
    }
    // Counted only after the disk write, because a linked transfer reads the file as far as
    // `local_size` says.
    m_mutable.local_size += written;
    m_mutable.transferred += written;
    if (m_soft_canceled && m_server_side) return set_finished(Error::file_transfer_canceled, m_delete_on_soft_cancel);
    do_next_socket_read();
}

void File_Transfer::do_next_disk_read() {
    // Also renewed at each retry, so waiting for the linked transfer does not look like idleness.
    note_activity();
    const std::size_t wanted = next_chunk_size();
    if (wanted == 0) {
        if (m_server_side) return set_finished(Error::file_transfer_complete);
        // The connection must stay readable after this, since the server's close is what
        // `await_close` waits for.
        m_socket->end_sending();
        return await_close();
    }
    if (is_ahead_of_linked_transfer(m_mutable.position() + wanted))
        return retry_after_tick(&File_Transfer::do_next_disk_read);
    m_file.async_read(Byte_Span(m_buffer).first(wanted), m_mutable.position(),
                      then(&File_Transfer::on_next_disk_read_done), on_io_thread);
}

// Waits for the whole chunk: with 20000 bytes there, a read from 16384 to 32768 is put off,
// although 3616 of its bytes are written. Once the linked transfer has ended nothing is held back,
// and a file that is too short then shows as a read of 0 bytes.
bool File_Transfer::is_ahead_of_linked_transfer(std::uint64_t end) const {
    return m_linked_transfer && !m_linked_transfer->m_mutable.has_ended() &&
           m_linked_transfer->m_mutable.local_size < end;
}

void File_Transfer::on_next_disk_read_done(std::error_code error, std::uint64_t read) {
    if (error) return set_finished(system_error_to_zvx_error(error));
    if (read == 0) return set_finished(Error::file_input_output_error); // The file has shrunk.
    do_next_network_write(Byte_View(m_buffer).first(static_cast<std::size_t>(read)));
}

// `rest` views `m_buffer`, which is filled again only when all of it has been sent. Say 16384
// bytes remain and 10000 are granted: if the socket takes 6000, `write_granted` sends the other
// 4000 on the same grant, and the last 6384 need a new one.
void File_Transfer::do_next_network_write(Byte_View rest) {
    const std::size_t granted = take_tokens(rest.size());
    if (granted == 0) return retry_after_tick([rest](File_Transfer& self) { self.do_next_network_write(rest); });
    write_granted(rest, granted);
}

void File_Transfer::write_granted(Byte_View rest, std::size_t granted) {
    const auto bytes = asio::buffer(rest.data(), granted);
    Socket_Error error;
    const std::size_t written = m_socket->write_some(bytes, error);
    if (error != asio::error::would_block) return on_network_write_done(error, written, rest, granted);
    m_socket->async_write_some(bytes, then(&File_Transfer::on_network_write_done, rest, granted));
}

void File_Transfer::on_network_write_done(const Socket_Error& error, std::size_t written, Byte_View rest,
                                          std::size_t granted) {
    // Looked at before `error`, so that a failed write after a soft cancel still ends a server's
    // transfer as cancelled. A client starts no further step here.
    if (m_soft_canceled) {
        if (m_server_side) set_finished(Error::file_transfer_canceled);
        return;
    }
    if (error) return set_finished(socket_failure(error));

    m_mutable.remote_size += written;
    m_mutable.transferred += written;
    count_bytes(written);
    rest = rest.subspan(written);
    if (written < granted) return write_granted(rest, granted - written);
    if (rest.empty()) return do_next_disk_read();
    do_next_network_write(rest);
}

} // namespace com::zentravox::commonlib
