// What can be asked about transfers, and their speed limits.

#include <type_traits>

#include "client/filetransfer/file_manager.hpp"

namespace com::zentravox::clientlib {
namespace {

// A direction without a value keeps its old limit, because the level takes both at once. With
// limits of 100 up and 200 down, a change that gives only up = 50 sets 50 and 200. The caller
// holds the loop's mutex across the read and the write, so that two setters cannot undo each
// other's half.
void change_limit(bandwidth::Bandwidth_Limit_common& level, const FileManager::Limit_Change& change) {
    const bandwidth::Tokens& old = level.get_limit();
    level.set_limit({change.up.value_or(old.up), change.down.value_or(old.down)});
}

} // namespace

// Both member function pointers and lambdas serve as `read`, as `std::invoke` calls either. The
// value type is decayed, so that a getter that returns a reference still gives a copy made under
// the lock. The return type is deduced, so this definition must stay above the getters that use
// it.
auto FileManager::read_transfer(std::uint16_t transfer_id, Error& error, auto read) const {
    using Value = std::decay_t<std::invoke_result_t<decltype(read), File_Transfer&>>;

    const std::lock_guard lock(m_loop.mutex);
    const auto found = m_transfers.find(transfer_id);
    // Set on success too, so the caller need not clear it first. An error also keeps the next line
    // from following `found` when it is the end of the map.
    error = found == m_transfers.end() ? Error::invalid_file_transfer_id : Error::ok;
    return error ? Value{} : Value(std::invoke(read, *found->second.transfer));
}

commonlib::Shared_Immutable_Info FileManager::get_immutable_file_info(std::uint16_t transfer_id, Error& error) const {
    return read_transfer(transfer_id, error, &File_Transfer::get_immutable_file_info);
}

commonlib::File_Transfer_Mutable_Info FileManager::get_mutable_file_info(std::uint16_t transfer_id,
                                                                         Error& error) const {
    return read_transfer(transfer_id, error, &File_Transfer::get_mutable_file_info);
}

commonlib::Transfer_Bandwidth_Info FileManager::get_transfer_bandwidth_info(std::uint16_t transfer_id,
                                                                            Clock::time_point now, Error& error) const {
    // A lambda, because a bare member pointer could not carry `now` along.
    return read_transfer(transfer_id, error,
                         [now](File_Transfer& transfer) { return transfer.get_transfer_bandwidth_info(now); });
}

Error FileManager::get_server_bandwidth_info(std::uint64_t server_id, Clock::time_point now,
                                             client::Transfer_Traffic& traffic) {
    const std::lock_guard lock(m_loop.mutex);
    Server_Info* server = get_server_info(server_id);
    const auto info = server ? server->bandwidth_calculator.get_all_info(now) : bandwidth::Bandwidth_All_Info{};
    // Filled for an unknown handler as well, from an empty info, so no old figures stay behind.
    // The order is that of the struct: both rates, then both totals, with up as sent.
    traffic = {info.current.up, info.current.down, info.total.up, info.total.down};
    return server ? Error::ok : Error::invalid_server_connection_handler_id;
}

bandwidth::Tokens FileManager::get_instance_bandwidth_limit() const {
    const std::lock_guard lock(m_loop.mutex);
    return m_loop.bandwidth_limit_root.get_limit();
}

void FileManager::set_instance_bandwidth_limit(const Limit_Change& change) {
    const std::lock_guard lock(m_loop.mutex);
    change_limit(m_loop.bandwidth_limit_root, change);
}

bandwidth::Tokens FileManager::get_server_bandwidth_limit(std::uint64_t server_id, Error& error) const {
    const std::lock_guard lock(m_loop.mutex);
    const auto found = m_bandwidth_limit_servers.find(server_id);
    error = found == m_bandwidth_limit_servers.end() ? Error::invalid_server_connection_handler_id : Error::ok;
    return error ? bandwidth::Tokens{} : found->second.bandwidth_node.get_limit();
}

Error FileManager::set_server_bandwidth_limit(std::uint64_t server_id, const Limit_Change& change) {
    const std::lock_guard lock(m_loop.mutex);
    Server_Info* server = get_server_info(server_id);
    if (!server) return Error::invalid_server_connection_handler_id;
    change_limit(server->bandwidth_node, change);
    return Error::ok;
}

std::uint64_t FileManager::get_transfer_bandwidth_limit(std::uint16_t transfer_id, Error& error) const {
    return read_transfer(transfer_id, error, &File_Transfer::get_transfer_bandwidth_limit);
}

Error FileManager::set_transfer_bandwidth_limit(std::uint16_t transfer_id, std::uint64_t limit) {
    const std::lock_guard lock(m_loop.mutex);
    // Lookup and change share one lock, so the transfer cannot be removed in between.
    Transfer_Info* info = get_transfer_info(transfer_id);
    if (!info) return Error::invalid_file_transfer_id;
    info->transfer->set_transfer_bandwidth_limit(limit);
    return Error::ok;
}

} // namespace com::zentravox::clientlib
