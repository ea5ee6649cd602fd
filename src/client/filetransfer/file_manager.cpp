/*
 * Runs the client's file transfers: it keeps a table of them by ID, opens the connection to the
 * server's file port, and hands the connected socket to the transfer. A transfer is made by
 * create_upload() or create_download(), then started when the server has answered, which leads
 * through connect(), on_connect(), send_key() and on_key_sent(). The table, the free IDs and the
 * servers are shared with the loop's thread under the loop's mutex. A server must be added before
 * transfers can be created for it. Status reports and size questions are posted to the loop rather
 * than called directly.
 */
#include "client/filetransfer/file_manager.hpp"

#include <chrono>
#include <numeric>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>

#include "common/filetransfer/transfer_socket.hpp"
#include "log/log.hpp"

namespace com::zentravox::clientlib {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using commonlib::File_Transfer_Immutable_Info;
using commonlib::Sending_Side;

// Applied both when a transfer is checked for timeouts and when it is decided whether a size
// question is due.
constexpr commonlib::Transfer_Timeouts timeouts{.connect_timeout = 15s, .idle_timeout = 10s};

// Leaves overwrite and resume at their defaults, as only create_download() sets them.
File_Transfer_Immutable_Info describe(Transfer_Names names, Sending_Side side) {
    return {.file_name = std::move(names.file_name),
            .local_path = std::move(names.local_folder),
            .remote_path = std::move(names.remote_folder),
            .sending_side = side};
}

} // namespace

// The free IDs begin at 1, so 0 is never given out and can stand for no transfer. create() takes
// from the back: of the IDs 1, 2 and 3 it would hand out 3 first, and an ID that is returned is
// the next to be used again. The loop is started last, when the IDs are ready.
FileManager::FileManager(Status_Callback status_callback, const Clock& clock)
    : m_status_callback(std::move(status_callback)), m_loop(clock), m_free_transfer_ids(most_transfers) {
    std::iota(m_free_transfer_ids.begin(), m_free_transfer_ids.end(), std::uint16_t{1});
    m_loop.start([this](Clock::time_point now) { check_timeouts(now); });
}

FileManager::~FileManager() {
    // Callbacks on the loop hold a bare pointer to this object, so the loop has to be stopped
    // before the members go.
    stop();
}

void FileManager::stop() {
    {
        const std::lock_guard lock(m_loop.mutex);
        // Set under the same lock as the cancelling, so a concurrent create() either has its
        // transfer cancelled here or is refused.
        m_stopped = true;
        for (auto& [id, info] : m_transfers) info.transfer->cancel(Error::file_transfer_interrupted, false);
    }
    // Called without the mutex, because handlers on the loop's thread lock it themselves and could
    // otherwise not finish.
    m_loop.stop();
}

// An empty callback turns the size questions off; check_timeouts() then skips them.
void FileManager::ask_servers_through(Question_Callback question_callback) {
    const std::lock_guard lock(m_loop.mutex);
    m_question_callback = std::move(question_callback);
}

void FileManager::for_each_transfer_of(std::uint64_t server_id, auto act) {
    // An ending transfer stays in the table until it has lingered.
    for (auto& [id, info] : m_transfers) {
        if (info.server_id == server_id) act(*info.transfer);
    }
}

// Makes the entry that holds the server's bandwidth limit. A server must not be added twice
// without being removed in between.
void FileManager::add_server(std::uint64_t server_id) {
    const std::lock_guard lock(m_loop.mutex);
    ZVX_ASSERT(m_bandwidth_limit_servers.find(server_id) == m_bandwidth_limit_servers.end());
    m_bandwidth_limit_servers.try_emplace(server_id, m_loop);
}

void FileManager::remove_server(std::uint64_t server_id) {
    const std::lock_guard lock(m_loop.mutex);
    const auto it = m_bandwidth_limit_servers.find(server_id);
    ZVX_ASSERT(it != m_bandwidth_limit_servers.end());
    // The transfers are cancelled before the entry is erased, since running ones were given its
    // bandwidth node and calculator.
    for_each_transfer_of(server_id,
                         [](File_Transfer& transfer) { transfer.cancel(Error::file_transfer_interrupted, false); });
    m_bandwidth_limit_servers.erase(it);
}

// Does not cancel the transfers, as their data runs over connections of their own. The mark keeps
// later messages for this server from reaching them, because the IDs in such messages belong to a
// new connection. Only a wait for the close is ended.
void FileManager::connection_ended(std::uint64_t server_id) {
    const std::lock_guard lock(m_loop.mutex);
    for (auto& [id, info] : m_transfers) {
        if (info.server_id != server_id) continue;
        info.connection_ended = true;
        info.transfer->end_wait_for_close(Error::file_transfer_interrupted);
    }
}

// The place is kept with the transfer so that the server can later be asked for the size of the
// stored file. Downloads are created without one.
Error FileManager::create_upload(Transfer_Names names, std::uint64_t server_id, std::uint16_t& transfer_id,
                                 commonlib::Transfer_Ready on_created, Remote_Place place) {
    return create(describe(std::move(names), Sending_Side::LOCAL_IS_SENDING), server_id, transfer_id,
                  std::move(on_created), std::move(place));
}

Error FileManager::create_download(Transfer_Names names, std::uint64_t server_id, bool overwrite, bool resume,
                                   std::uint16_t& transfer_id, commonlib::Transfer_Ready on_created) {
    // Refused before an ID is taken or a file is touched.
    if (overwrite && resume) return Error::overwrite_excludes_resume;
    File_Transfer_Immutable_Info info = describe(std::move(names), Sending_Side::REMOTE_IS_SENDING);
    info.overwrite = overwrite;
    info.resume = resume;
    return create(std::move(info), server_id, transfer_id, std::move(on_created), {});
}

// Enters the transfer in the table and then lets it open its file. Error::ok says only that the
// transfer was accepted; what becomes of the file is not in this result.
Error FileManager::create(File_Transfer_Immutable_Info info, std::uint64_t server_id, std::uint16_t& transfer_id,
                          commonlib::Transfer_Ready on_created, Remote_Place place) {
    const std::lock_guard lock(m_loop.mutex);
    if (m_stopped || m_free_transfer_ids.empty()) return Error::currently_not_possible;
    if (!get_server_info(server_id)) return Error::invalid_server_connection_handler_id;

    info.transfer_id = m_free_transfer_ids.back();
    const auto transfer = std::make_shared<File_Transfer>(
        m_loop, File_Transfer::Setup{
                    .role = Role::client,
                    .immutable = std::make_shared<File_Transfer_Immutable_Info>(info),
                    .on_status_changed = std::bind_front(&FileManager::file_transfer_status_changed_callback, this),
                    .on_removed = std::bind_front(&FileManager::file_transfer_remove_callback, this)});
    // The entry must exist before the file is opened, since the status callback looks the transfer
    // up and throws if it is absent. The ID leaves the free list only after the entry has been
    // made.
    m_transfers.emplace(info.transfer_id,
                        Transfer_Info{.transfer = transfer, .server_id = server_id, .place = std::move(place)});
    m_free_transfer_ids.pop_back();
    transfer_id = info.transfer_id;

    if (info.is_sender()) {
        transfer->init_file_read(std::move(on_created));
    } else {
        transfer->init_file_write(info.overwrite, info.resume, std::move(on_created));
    }
    return Error::ok;
}

Stop_Info FileManager::start_upload(std::uint64_t server_id, const client::Transfer_Start& start,
                                    std::uint64_t offset) {
    return start_transfer(server_id, start, &File_Transfer::set_offset_and_set_active, offset);
}

Stop_Info FileManager::start_download(std::uint64_t server_id, const client::Transfer_Start& start,
                                      std::uint64_t size) {
    return start_transfer(server_id, start, &File_Transfer::set_size_and_set_active, size);
}

// Shared by uploads and downloads, which differ in the member function to call and in whether the
// position is an offset or a size. The connection is opened only if that function accepts the
// activation.
Stop_Info FileManager::start_transfer(std::uint64_t server_id, const client::Transfer_Start& start, Activation activate,
                                      std::uint64_t position) {
    const std::lock_guard lock(m_loop.mutex);
    Transfer_Info* info = get_transfer_info_of_connection(server_id, start.client_transfer_id);
    if (!info) return {Error::invalid_file_transfer_id, start.server_transfer_id};
    // The user may have halted the transfer before the server's answer came. Only now is the
    // server's ID for it known, so the stop request is returned here, with the delete flag and
    // return code kept by halt_transfer().
    if (info->halted) {
        return {Error::file_transfer_canceled, start.server_transfer_id, true, info->delete_file,
                info->stop_return_code};
    }
    if (std::invoke(activate, *info->transfer, start.server_transfer_id, position, start.old_protocol))
        connect(*info, start);
    return {Error::ok, start.server_transfer_id};
}

// Wraps a step of the connection setup as a completion handler. The handler shares ownership of
// the transfer, takes the lock, and looks the entry up afresh instead of keeping a reference to
// it. The trailing arguments let it serve both a connect, which passes no count, and a write,
// which passes the bytes written.
auto FileManager::while_connecting(const Transfer_Info& info, auto step) {
    return [this, transfer = info.transfer, step](const boost::system::error_code& error, auto... count) {
        const std::lock_guard lock(m_loop.mutex);
        if (error) transfer->cancel(Error::could_not_open_file_transfer_connection, false);
        // Also stops the sequence for a transfer that was cancelled while the operation was under
        // way; its entry may be gone by then, so this has to come before the lookup.
        if (transfer->state() != commonlib::File_Transfer_State::ACTIVE) return;
        step(m_transfers.at(transfer->get_immutable_file_info()->transfer_id), count...);
    };
}

// Accepts only a literal IP address; a host name is not resolved and cancels the transfer. So does
// a port that does not fit 16 bits, such as 65536, which the cast below would otherwise turn into
// 0.
void FileManager::connect(Transfer_Info& info, const client::Transfer_Start& start) {
    boost::system::error_code not_an_address;
    const asio::ip::address address = asio::ip::make_address(start.address, not_an_address);
    if (not_an_address || !std::in_range<std::uint16_t>(start.port)) {
        info.transfer->cancel(Error::could_not_open_file_transfer_connection, false);
        return;
    }
    // Copied into shared storage because the start message belongs to the caller and may be gone
    // before the key is written.
    const auto key = std::make_shared<const std::string>(start.key);
    info.socket = std::make_unique<commonlib::Transfer_Socket>(m_loop.thread.context());
    info.socket->async_connect(
        {address, static_cast<std::uint16_t>(start.port)},
        while_connecting(info, [this, key](Transfer_Info& connected) { on_connect(connected, key); }));
}

void FileManager::on_connect(Transfer_Info& info, const std::shared_ptr<const std::string>& key) {
    send_key(info, key, 0);
}

// Writes the key in as many pieces as the socket takes. If 20 of 32 bytes go out first, the next
// call writes from offset 20, and once sent reaches 32 the transfer takes over. An empty key goes
// straight on.
void FileManager::send_key(Transfer_Info& info, const std::shared_ptr<const std::string>& key, std::size_t sent) {
    if (sent == key->size()) return on_key_sent(info);
    // The completion holds the key, which must stay where it is until it has been written.
    const auto go_on = [this, key, sent](Transfer_Info& same, std::size_t count) { send_key(same, key, sent + count); };
    info.socket->async_write_some(asio::buffer(*key) + sent, while_connecting(info, go_on));
}

void FileManager::on_key_sent(Transfer_Info& info) {
    Server_Info& server = m_bandwidth_limit_servers.at(info.server_id); // Its removal would have ended the transfer.
    // Gives the socket away, so the entry's pointer is null from here on and the transfer is
    // responsible for closing it.
    info.transfer->start_transfer(std::move(info.socket), server.bandwidth_node, server.bandwidth_calculator);
}

// Marks the transfer as halted and returns what is needed to tell the server. The halted flag in
// the result is set only for the call that did the halting; a repeated call gets
// file_transfer_canceled without it. If the server's ID is still 0, start_transfer() returns the
// stop request again when the ID arrives.
Stop_Info FileManager::halt_transfer(std::uint16_t transfer_id, bool delete_file, const char* return_code) {
    const std::lock_guard lock(m_loop.mutex);
    Transfer_Info* info = get_transfer_info(transfer_id);
    if (!info) return {Error::invalid_file_transfer_id};
    if (std::exchange(info->halted, true)) return {Error::file_transfer_canceled};

    info->transfer->set_soft_canceled(delete_file);
    info->delete_file = delete_file;
    if (return_code) info->stop_return_code = return_code;
    const std::uint16_t server_transfer_id = info->transfer->get_mutable_file_info().remote_transfer_id;
    // After a reconnection the handler speaks to a server to which that ID may name a transfer of its own.
    if (info->connection_ended && server_transfer_id != 0) return {.error = Error::not_connected, .halted = true};
    return {.error = Error::ok,
            .server_transfer_id = server_transfer_id,
            .halted = true,
            .delete_file = delete_file,
            .return_code = info->stop_return_code,
            .server_id = info->server_id};
}

// Finds the transfer even after its connection has ended, unlike the methods that act on a message
// from the server.
Error FileManager::cancel(std::uint64_t server_id, std::uint16_t transfer_id, bool delete_file, Error status) {
    const std::lock_guard lock(m_loop.mutex);
    Transfer_Info* info = get_transfer_info(server_id, transfer_id);
    return info ? info->transfer->cancel(status, delete_file) : Error::invalid_file_transfer_id;
}

void FileManager::take_stored_size(std::uint64_t server_id, std::uint16_t transfer_id, std::uint64_t size) {
    const std::lock_guard lock(m_loop.mutex);
    // An answer for a transfer that has gone, or that belongs to an earlier connection, is dropped
    // without an error.
    if (Transfer_Info* info = get_transfer_info_of_connection(server_id, transfer_id))
        info->transfer->take_stored_size(size);
}

Error FileManager::set_remote_size_and_cancel(std::uint64_t server_id, std::uint16_t transfer_id, std::uint64_t size,
                                              Error status) {
    const std::lock_guard lock(m_loop.mutex);
    Transfer_Info* info = get_transfer_info_of_connection(server_id, transfer_id);
    if (!info) return Error::invalid_file_transfer_id;

    File_Transfer& transfer = *info->transfer;
    // Recorded before the cancelling, because the status callback copies the remote size at the
    // moment it is called.
    transfer.set_remote_size(size);
    const bool has_nothing = transfer.get_mutable_file_info().transferred == 0;
    return transfer.cancel(status, has_nothing); // That deletes only what a download has created.
}

// The pointer is good only while the mutex is held and the entry remains in the table.
FileManager::Transfer_Info* FileManager::get_transfer_info(std::uint16_t transfer_id) {
    const auto found = m_transfers.find(transfer_id);
    return found == m_transfers.end() ? nullptr : &found->second;
}

// An ID that belongs to another server's transfer counts as unknown, so one server cannot act on
// the transfers of another.
FileManager::Transfer_Info* FileManager::get_transfer_info(std::uint64_t server_id, std::uint16_t transfer_id) {
    Transfer_Info* info = get_transfer_info(transfer_id);
    return info && info->server_id == server_id ? info : nullptr;
}

/// What the handler's server may speak of: the transfers that were asked of it on the connection that it has now.
FileManager::Transfer_Info* FileManager::get_transfer_info_of_connection(std::uint64_t server_id,
                                                                         std::uint16_t transfer_id) {
    Transfer_Info* info = get_transfer_info(server_id, transfer_id);
    return info && !info->connection_ended ? info : nullptr;
}

FileManager::Server_Info* FileManager::get_server_info(std::uint64_t server_id) {
    const auto found = m_bandwidth_limit_servers.find(server_id);
    return found == m_bandwidth_limit_servers.end() ? nullptr : &found->second;
}

// Called by the loop with the current time. Timeouts come first, so a transfer that they remove is
// not asked about afterwards.
void FileManager::check_timeouts(Clock::time_point now) {
    // A check can erase the entry that it is about, and no other.
    for (auto next = m_transfers.begin(); next != m_transfers.end();)
        (next++)->second.transfer->check_timeout(now, timeouts);
    if (m_question_callback) ask_about_stored_files(now);
}

// Asks for the size of a stored file where a transfer is due for it. Transfers of an ended
// connection are passed over, as their place refers to that connection.
void FileManager::ask_about_stored_files(Clock::time_point now) {
    for (auto& [id, info] : m_transfers) {
        if (info.connection_ended || !info.transfer->is_due_a_size_question(now, timeouts)) continue;
        client::Size_Question question{.transfer_id = id,
                                       .connection = info.place.connection,
                                       .channel_id = info.place.channel_id,
                                       .password_hash = info.place.password_hash,
                                       .file_name = info.transfer->get_immutable_file_info()->get_remote_filename()};
        // The callback and the question are captured by value: by the time this runs, the entry
        // may have been erased or the callback replaced.
        m_loop.thread.post([ask = m_question_callback, server_id = info.server_id, question = std::move(question)] {
            ask(server_id, question);
        });
    }
}

void FileManager::file_transfer_status_changed_callback(std::uint16_t transfer_id, Error status) {
    Transfer_Info& info = m_transfers.at(transfer_id);
    // There is a socket here only if the transfer ended during the connection setup; after
    // on_key_sent() the transfer itself holds it.
    if (info.socket) info.socket->close_in_order();
    // The size and server are copied now, because the entry can be gone when the report is
    // delivered.
    m_loop.thread.post(
        [this, transfer_id, status, size = info.transfer->get_mutable_file_info().remote_size,
         server_id = info.server_id] { m_status_callback(transfer_id, status, status.message(), size, server_id); });
}

// The ID is freed only after the entry is erased. Were an old entry still there when the ID was
// used again, the emplace in create() would leave it in place and the new transfer would not be
// entered.
void FileManager::file_transfer_remove_callback(std::uint16_t transfer_id) {
    m_transfers.erase(transfer_id);
    m_free_transfer_ids.push_back(transfer_id);
}

} // namespace com::zentravox::clientlib
