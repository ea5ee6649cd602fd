#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "base/role.hpp"
#include "common/errors/error.hpp"
#include "common/filetransfer/async_file.hpp"
#include "common/filetransfer/transfer_info.hpp"
#include "common/filetransfer/transfer_loop.hpp"

namespace boost::system {
class error_code;
}

namespace com::zentravox::commonlib {

class Transfer_Socket;

/// How long a transfer may show no activity.
struct Transfer_Timeouts {
    std::chrono::seconds connect_timeout;             ///< Before it starts.
    std::chrono::seconds idle_timeout;                ///< While it runs.
    std::chrono::seconds held_back_timeout{60};       ///< In its place, while the receiver works off what it holds.
    std::chrono::seconds linger_time{30};             ///< After its end, until it is removed.
    std::chrono::milliseconds legacy_close_wait{200}; ///< As the next, on a server whose client is an old one.
    std::chrono::milliseconds close_wait{500};        ///< While only the peer's close is missing, except below.
    std::chrono::seconds size_question_interval{5};   ///< Between questions to a server that may still be reading.
};

/// Moves one file over one TCP connection, in one direction, for a client or for a server.
///
/// Once the key has been exchanged the connection carries nothing but the file's bytes, from the agreed offset to the
/// agreed size. The server closes first, and a receiver that fails closes with a reset. So a client's upload to a
/// current server is complete when that server closes having acknowledged every byte, or says that it has stored the
/// whole file, and never merely because it has been quiet for a while. A server that has acknowledged every byte may
/// still hold much of the file unread, and its system says nothing while it reads that, so the server is asked what it
/// has stored. An upload whose close does not come is lost a while after the server last showed that it is reading.
///
/// Own it through a `shared_ptr`, and hold the loop's mutex for every call. It has one operation under way at a time.
class File_Transfer : public std::enable_shared_from_this<File_Transfer> {
public:
    static constexpr std::size_t chunk_size = 16384;

    struct Setup {
        Role role;
        Shared_Immutable_Info immutable;

        /// Each is called once, with the mutex held: when the transfer ends, and when it has lingered long enough.
        std::function<void(std::uint16_t transfer_id, Error status)> on_status_changed;
        std::function<void(std::uint16_t transfer_id)> on_removed;

        bool legacy_peer = false;
        std::shared_ptr<const File_Transfer> linked_transfer{}; ///< One that is still writing the file to be sent.
        std::uint16_t remote_transfer_id = 0;
    };

    File_Transfer(Transfer_Loop& loop, Setup setup);
    ~File_Transfer();

    const Shared_Immutable_Info& get_immutable_file_info() const { return m_immutable; }
    File_Transfer_Mutable_Info get_mutable_file_info() const { return m_mutable; }
    File_Transfer_State state() const { return m_mutable.state; }
    Transfer_Bandwidth_Info get_transfer_bandwidth_info(Clock::time_point now);

    /// In bytes a second, in the transfer's direction.
    std::uint64_t get_transfer_bandwidth_limit() const;
    void set_transfer_bandwidth_limit(std::uint64_t limit);

    /// @name Starting, in this order
    /// @{
    /// Opens the file. If that fails, the transfer ends and `ready` is not called.
    /// A server that overwrites empties the file now; a client does so only when its connection stands.
    void init_file_read(Transfer_Ready ready);
    void init_file_write(bool overwrite, bool resume, Transfer_Ready ready);

    /// A sender learns where to begin and a receiver how much there is, once, with the file open; at any other moment
    /// or in the other direction these do nothing. A value that does not fit the file ends the transfer.
    /// @return Whether the value was taken.
    bool set_offset(std::uint64_t offset);
    bool set_size(std::uint64_t size);

    /// Whether the transfer had its offset or size, and has become active by this call.
    bool set_active();
    bool set_offset_and_set_active(std::uint16_t remote_transfer_id, std::uint64_t offset, bool legacy_peer);
    bool set_size_and_set_active(std::uint16_t remote_transfer_id, std::uint64_t size, bool legacy_peer);

    /// Takes the connection and moves the data, if the transfer is active. Both parents must outlast its end.
    void start_transfer(std::unique_ptr<Transfer_Socket> socket, bandwidth::Bandwidth_Limit_parent& limiter,
                        bandwidth::BandwidthCalculator& calculator);
    /// @}

    /// @name Ending
    /// @{
    /// `ok_0x0003` if it has ended already. A client never deletes a file that it did not create.
    Error cancel(Error status, bool delete_file);

    /// Lets the transfer run out while the peer is being told to stop.
    void set_soft_canceled(bool delete_file);

    /// What the receiver says it has, for an active sender.
    void set_remote_size(std::uint64_t size);

    /// For when nothing could tell the client any more that the server failed, or that it is still reading: an upload
    /// to a current server that waits for the server's close ends with `status`, in place of a lost connection, if
    /// the close does not come in time. The server's close after every byte still completes it.
    void end_wait_for_close(Error status);

    void check_timeout(Clock::time_point now, const Transfer_Timeouts& timeouts);

    /// Whether an upload that waits for a current server's close should ask the server now what it has stored. It
    /// asks after a quiet `size_question_interval`, and then at that interval.
    bool is_due_a_size_question(Clock::time_point now, const Transfer_Timeouts& timeouts);

    /// What the server says that it has stored of the file, in answer to such a question. More than its last answer
    /// shows that it is still reading; the whole file completes the upload, as the server's close would.
    void take_stored_size(std::uint64_t size);
    /// @}

private:
    void open_file(asyncfile::Open_Mode access, asyncfile::Create_Mode creation, Transfer_Ready ready);
    void on_init_file(std::error_code error, std::uint64_t size, const Transfer_Ready& ready);
    bool awaits_position(Sending_Side side) const;
    bool accept_position(bool fits);
    bool activate(std::uint16_t remote_transfer_id, bool legacy_peer);

    /// A completion that takes the mutex and goes on with `step`, unless the transfer has ended meanwhile.
    template <class... Bound>
    auto then(auto step, Bound... bound);
    void retry_after_tick(auto step);
    std::size_t next_chunk_size() const;
    std::size_t take_tokens(std::size_t wanted);
    void count_bytes(std::uint64_t bytes);

    void on_truncated(std::error_code error);
    void do_next_socket_read();
    void await_close();
    void on_next_socket_read_done(const boost::system::error_code& error, std::size_t received);
    void on_disk_write_done(std::error_code error, std::uint64_t written, std::size_t expected);

    void do_next_disk_read();
    bool is_ahead_of_linked_transfer(std::uint64_t end) const;
    void on_next_disk_read_done(std::error_code error, std::uint64_t read);
    void do_next_network_write(Byte_View rest);
    void write_granted(Byte_View rest, std::size_t granted);
    void on_network_write_done(const boost::system::error_code& error, std::size_t written, Byte_View rest,
                               std::size_t granted);

    void note_activity() { m_last_activity = m_loop.clock.now(); }
    void watch_send_queue(Clock::time_point now);
    void check_active_timeout(std::chrono::milliseconds quiet, const Transfer_Timeouts& timeouts);
    bool completes_only_on_close() const;
    bool has_delivered_everything() const;
    std::error_code release_file(bool delete_file);
    void set_finished(Error status, bool delete_file = false);

    Transfer_Loop& m_loop;
    const bool m_server_side;
    const Shared_Immutable_Info m_immutable;
    const std::function<void(std::uint16_t, Error)> m_on_status_changed;
    const std::function<void(std::uint16_t)> m_on_removed;
    const std::shared_ptr<const File_Transfer> m_linked_transfer;

    File_Transfer_Mutable_Info m_mutable;
    bandwidth::Bandwidth_Limit_Leaf m_bandwidth_leaf;
    bandwidth::BandwidthCalculator m_transfer_calculator;
    asyncfile::Async_File m_file;
    std::unique_ptr<Transfer_Socket> m_socket;
    Clock::time_point m_last_activity;
    std::size_t m_send_queue_size = 0; ///< At the last look.
    bool m_held_back = false;          ///< Likewise.
    Clock::time_point m_last_size_question{};
    std::optional<std::uint64_t> m_stored_size; ///< As the server last said.

    bool m_legacy_peer;
    bool m_file_ready = false;
    bool m_positioned = false; ///< Offset and size are agreed.
    bool m_truncate_at_start = false;
    bool m_end_pending = false; ///< Every byte has been moved.
    bool m_soft_canceled = false;
    bool m_delete_on_soft_cancel = false;
    std::optional<Error> m_end_of_wait; ///< The status that ends the wait for the server's close.

    std::array<std::uint8_t, chunk_size> m_buffer;
};

} // namespace com::zentravox::commonlib
