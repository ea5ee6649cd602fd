// The life of a transfer, from opening its file to its removal. The data moves in file_transfer_data.cpp.

#include "common/filetransfer/file_transfer.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "common/filetransfer/file_errors.hpp"
#include "common/filetransfer/transfer_socket.hpp"
#include "log/log.hpp"

namespace com::zentravox::commonlib {

using asyncfile::Create_Mode;
using asyncfile::Open_Mode;
using enum File_Transfer_State;
using enum Sending_Side;

File_Transfer::File_Transfer(Transfer_Loop& loop, Setup setup)
    : m_loop(loop),
      m_server_side(setup.role == Role::server),
      m_immutable(std::move(setup.immutable)),
      m_on_status_changed(std::move(setup.on_status_changed)),
      m_on_removed(std::move(setup.on_removed)),
      m_linked_transfer(std::move(setup.linked_transfer)),
      m_mutable{.remote_transfer_id = setup.remote_transfer_id},
      m_transfer_calculator(loop.clock.now()),
      m_file(loop.file_service),
      m_last_activity(loop.clock.now()),
      m_legacy_peer(setup.legacy_peer) {}

File_Transfer::~File_Transfer() = default;

Transfer_Bandwidth_Info File_Transfer::get_transfer_bandwidth_info(Clock::time_point now) {
    return {m_immutable->sending_side, m_transfer_calculator.get_all_info(now)};
}

std::uint64_t File_Transfer::get_transfer_bandwidth_limit() const {
    return in_direction(m_immutable->sending_side, m_bandwidth_leaf.get_limit());
}

void File_Transfer::set_transfer_bandwidth_limit(std::uint64_t limit) {
    bandwidth::Tokens limits = m_bandwidth_leaf.get_limit();
    in_direction(m_immutable->sending_side, limits) = limit;
    m_bandwidth_leaf.set_limit(limits);
}

void File_Transfer::init_file_read(Transfer_Ready ready) {
    open_file(Open_Mode::READ, Create_Mode::OPEN_EXISTING, std::move(ready));
}

void File_Transfer::init_file_write(bool overwrite, bool resume, Transfer_Ready ready) {
    // The server has yet to agree to a client's transfer, and a refusal must not cost the file that is there.
    m_truncate_at_start = overwrite && !m_server_side;
    const Create_Mode replacing = m_truncate_at_start ? Create_Mode::OPEN_OR_CREATE : Create_Mode::CREATE_OR_TRUNCATE;
    const Create_Mode keeping = resume ? Create_Mode::OPEN_EXISTING : Create_Mode::CREATE_NEW;
    open_file(Open_Mode::WRITE, overwrite ? replacing : keeping, std::move(ready));
}

void File_Transfer::open_file(Open_Mode access, Create_Mode creation, Transfer_Ready ready) {
    ZVX_ASSERT(m_mutable.state == File_Transfer_State::INITIALISING);
    m_file.async_open_get_size(
        m_immutable->get_local_filename(), access, creation,
        [self = shared_from_this(), ready = std::move(ready)](std::error_code error, std::uint64_t size) {
            self->on_init_file(error, size, ready);
        });
}

void File_Transfer::on_init_file(std::error_code error, std::uint64_t size, const Transfer_Ready& ready) {
    std::unique_lock lock(m_loop.mutex);
    if (state() != INITIALISING) return;

    if (error) {
        const Error status = system_error_to_zvx_error(error);
        if (status == Error::file_already_exists) m_mutable.local_size = size;
        set_finished(status);
        lock.unlock();
        if (status != Error::file_already_exists) {
            Log_Channel{}.info("Error opening file \"", m_immutable->get_local_filename(), "\": ", error.message());
        }
        return;
    }

    // A linked transfer that was refused knows no size, and has left the file as it was.
    if (m_linked_transfer && m_linked_transfer->m_positioned) size = m_linked_transfer->m_mutable.file_size;
    m_mutable.local_size = m_truncate_at_start ? 0 : size;
    if (m_immutable->is_sender()) m_mutable.file_size = size;
    m_file_ready = true;

    const File_Transfer_Mutable_Info opened = m_mutable;
    lock.unlock();
    ready(m_immutable, opened);
}

bool File_Transfer::awaits_position(Sending_Side side) const {
    return state() == INITIALISING && m_file_ready && !m_positioned && m_immutable->sending_side == side;
}

bool File_Transfer::accept_position(bool fits) {
    if (!fits) set_finished(Error::invalid_file_size);
    return m_positioned = fits;
}

bool File_Transfer::set_offset(std::uint64_t offset) {
    if (!awaits_position(LOCAL_IS_SENDING) || !accept_position(offset <= m_mutable.file_size)) return false;
    m_mutable.offset = m_mutable.remote_size = offset;
    return true;
}

bool File_Transfer::set_size(std::uint64_t size) {
    if (!awaits_position(REMOTE_IS_SENDING) || !accept_position(m_mutable.local_size <= size)) return false;
    m_mutable.file_size = m_mutable.remote_size = size;
    m_mutable.offset = m_mutable.local_size;
    return true;
}

bool File_Transfer::set_active() {
    if (state() != INITIALISING || !m_positioned) return false;
    m_mutable.state = ACTIVE;
    note_activity();
    return true;
}

bool File_Transfer::activate(std::uint16_t remote_transfer_id, bool legacy_peer) {
    m_mutable.remote_transfer_id = remote_transfer_id;
    m_legacy_peer = legacy_peer;
    return set_active();
}

bool File_Transfer::set_offset_and_set_active(std::uint16_t remote_transfer_id, std::uint64_t offset,
                                              bool legacy_peer) {
    return set_offset(offset) && activate(remote_transfer_id, legacy_peer);
}

bool File_Transfer::set_size_and_set_active(std::uint16_t remote_transfer_id, std::uint64_t size, bool legacy_peer) {
    return set_size(size) && activate(remote_transfer_id, legacy_peer);
}

Error File_Transfer::cancel(Error status, bool delete_file) {
    if (m_mutable.has_ended()) return Error::ok_0x0003;
    set_finished(status, delete_file);
    return Error::ok;
}

void File_Transfer::set_soft_canceled(bool delete_file) {
    m_soft_canceled = true;
    m_delete_on_soft_cancel = delete_file && !m_immutable->is_sender();
}

void File_Transfer::set_remote_size(std::uint64_t size) {
    if (state() == ACTIVE && m_immutable->is_sender()) m_mutable.remote_size = size;
}

void File_Transfer::end_wait_for_close(Error status) {
    if (completes_only_on_close() && !m_end_of_wait) m_end_of_wait = status;
}

bool File_Transfer::is_due_a_size_question(Clock::time_point now, const Transfer_Timeouts& timeouts) {
    if (!completes_only_on_close() || state() != ACTIVE || m_soft_canceled || m_end_of_wait || m_send_queue_size != 0 ||
        !has_delivered_everything()) {
        return false;
    }
    if (now - std::max(m_last_activity, m_last_size_question) < timeouts.size_question_interval) return false;
    m_last_size_question = now;
    return true;
}

void File_Transfer::take_stored_size(std::uint64_t size) {
    if (!completes_only_on_close() || state() != ACTIVE || m_soft_canceled || !m_end_pending) return;
    // A file that is whole from the first answer may be another of that name, where the server's host keeps the upload
    // elsewhere: only one that the server has been seen to fill shows the upload stored.
    const bool was_seen_filling = m_stored_size && *m_stored_size < m_mutable.file_size;
    if (size == m_mutable.file_size && was_seen_filling && has_delivered_everything()) {
        m_mutable.remote_size = size;
        return set_finished(Error::file_transfer_complete);
    }
    if (m_stored_size && size > *m_stored_size && size < m_mutable.file_size) note_activity();
    m_stored_size = size;
}

void File_Transfer::check_timeout(Clock::time_point now, const Transfer_Timeouts& timeouts) {
    watch_send_queue(now);
    if (now < m_last_activity) m_last_activity = now;
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last_activity);

    if (state() == INITIALISING && quiet > timeouts.connect_timeout) {
        // Some refusals are only an error reply, which names no transfer. They too leave no file behind.
        const bool is_unanswered = !m_server_side && !m_soft_canceled;
        set_finished(Error::could_not_open_file_transfer_connection, is_unanswered);
    } else if (state() == ACTIVE) {
        check_active_timeout(quiet, timeouts);
    } else if (state() == FINISHED && quiet > timeouts.linger_time) {
        const auto self = shared_from_this(); // The owner lets go of it in the callback.
        m_mutable.state = REMOVED;
        m_on_removed(m_immutable->transfer_id);
    }
}

/// A slow receiver can take longer over what the system has queued than a transfer may be idle. And it announces room
/// only when it has worked off much of its own buffer: at the lowest limit, every 20 to 40 seconds.
void File_Transfer::watch_send_queue(Clock::time_point now) {
    if (state() != ACTIVE || !m_socket || !m_immutable->is_sender() || m_soft_canceled) return;
    const std::size_t size = m_socket->send_queue_size();
    const bool has_shrunk = std::exchange(m_send_queue_size, size) > size;
    const bool was_held_back = std::exchange(m_held_back, size != 0 && m_socket->is_held_back());
    if (has_shrunk || (was_held_back && !m_held_back)) m_last_activity = now;
}

void File_Transfer::check_active_timeout(std::chrono::milliseconds quiet, const Transfer_Timeouts& timeouts) {
    const bool serves_legacy_peer = m_server_side && m_legacy_peer;
    const bool close_is_overdue = quiet > (serves_legacy_peer ? timeouts.legacy_close_wait : timeouts.close_wait);

    if (m_soft_canceled) {
        if (close_is_overdue)
            set_finished(Error::file_transfer_canceled, serves_legacy_peer && m_delete_on_soft_cancel);
    } else if (m_end_pending && m_send_queue_size == 0) {
        // A current server that has been sent it all may still be reading it, as slowly as one that has no room for
        // more, and only its answers about the stored file show that. Or its close may have been lost on the way.
        // Its close still completes the upload after the handler's connection has ended, but then nothing can show
        // that it is reading, or that it failed.
        if (!completes_only_on_close()) {
            if (close_is_overdue) set_finished(Error::file_transfer_complete);
        } else if (quiet > timeouts.held_back_timeout) {
            set_finished(m_end_of_wait.value_or(Error::lost_file_transfer_connection));
        }
    } else if (quiet > (m_held_back ? timeouts.held_back_timeout : timeouts.idle_timeout)) {
        set_finished(Error::lost_file_transfer_connection);
    }
}

/// A current server closes an upload only once it has stored every byte, and however long it takes to read what waits
/// in its socket, nothing else tells the client that. An old server may never close.
bool File_Transfer::completes_only_on_close() const {
    return !m_server_side && !m_legacy_peer && m_immutable->is_sender();
}

/// Whether the server has acknowledged every byte of an upload, which then waits for the server's close.
bool File_Transfer::has_delivered_everything() const {
    return m_end_pending && m_socket && m_socket->unacknowledged_data() == 0;
}

std::error_code File_Transfer::release_file(bool delete_file) {
    if (delete_file && m_server_side && m_file.is_open()) {
        m_file.unlink();
    } else if (delete_file || !m_file_ready) {
        m_file.unlink_if_created();
    }
    return m_file.sync_close();
}

void File_Transfer::set_finished(Error status, bool delete_file) {
    m_mutable.state = FINISHED;
    note_activity();
    m_bandwidth_leaf.set_parent(nullptr);
    m_transfer_calculator.set_parent(nullptr);

    // Some file systems report a failed write only when the file is closed.
    const bool is_receiver = !m_immutable->is_sender();
    const std::error_code close_error = release_file(delete_file);
    if (close_error && is_receiver && status == Error::file_transfer_complete)
        status = system_error_to_zvx_error(close_error);

    if (m_socket && is_receiver && status != Error::file_transfer_complete) {
        m_socket->close_with_reset();
    } else if (m_socket) {
        m_socket->close_in_order();
    }
    m_on_status_changed(m_immutable->transfer_id, status);
}

} // namespace com::zentravox::commonlib
