// The progress of transfers, and their speed limits.

#include <algorithm>
#include <functional>
#include <string_view>

#include "client/api/frame.hpp"
#include "client/filetransfer/file_manager.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;
using clientlib::FileManager;

namespace {

using File = commonlib::File_Transfer_Immutable_Info;
using Progress = commonlib::File_Transfer_Mutable_Info;
using Speed = commonlib::Transfer_Bandwidth_Info;

unsigned with_file_manager(Arguments arguments, auto body) noexcept {
    return with_library(arguments, [&](ClientLibPrivate& library) { return body(library.file_manager()); });
}

/// Gives the host what `read` answers, which is 0 when it sets its error.
template <class Number>
unsigned read_number(Number* result, auto read) noexcept {
    return with_file_manager(required(result), [&](FileManager& manager) {
        Error error;
        *result = static_cast<Number>(read(manager, error));
        return error;
    });
}

unsigned read_speed(uint16_t transferID, auto* result, auto part) noexcept {
    return read_number(result, [&](FileManager& manager, Error& error) {
        return std::invoke(part, manager.get_transfer_bandwidth_info(transferID, Clock::steady().now(), error));
    });
}

unsigned with_file(uint16_t transferID, Arguments arguments, auto body) noexcept {
    return with_file_manager(arguments, [&](FileManager& manager) {
        Error error;
        const auto file = manager.get_immutable_file_info(transferID, error);
        return error ? error : body(manager, *file);
    });
}

unsigned read_folder(uint16_t transferID, char** result, std::string File::*folder) noexcept {
    return with_file(transferID, required(result), [&](FileManager&, const File& file) {
        std::string_view text = file.*folder;
        if (text.ends_with('/')) text.remove_suffix(1);
        return hand_out(text, result);
    });
}

unsigned set_instance_limit(const FileManager::Limit_Change& change) noexcept {
    return with_file_manager({}, [&](FileManager& manager) {
        manager.set_instance_bandwidth_limit(change);
        return Error::ok;
    });
}

unsigned set_handler_limit(uint64_t handlerID, const FileManager::Limit_Change& change) noexcept {
    return with_file_manager(
        {}, [&](FileManager& manager) { return manager.set_server_bandwidth_limit(handlerID, change); });
}

} // namespace

unsigned zvxclient_getTransferFileName(uint16_t transferID, char** result) {
    return with_file(transferID, required(result),
                     [&](FileManager&, const File& file) { return hand_out(file.file_name, result); });
}

unsigned zvxclient_getTransferFilePath(uint16_t transferID, char** result) {
    return read_folder(transferID, result, &File::local_path);
}

unsigned zvxclient_getTransferFileRemotePath(uint16_t transferID, char** result) {
    return read_folder(transferID, result, &File::remote_path);
}

unsigned zvxclient_getTransferFileSize(uint16_t transferID, uint64_t* result) {
    return read_number(result, [&](FileManager& manager, Error& error) {
        return manager.get_mutable_file_info(transferID, error).file_size;
    });
}

unsigned zvxclient_getTransferFileSizeDone(uint16_t transferID, uint64_t* result) {
    return with_file(transferID, required(result), [&](FileManager& manager, const File& file) {
        Error error;
        const Progress progress = manager.get_mutable_file_info(transferID, error);
        return error ? error
                     : answer(file.is_sender() && progress.has_ended() ? progress.remote_size : progress.position(),
                              result);
    });
}

unsigned zvxclient_isTransferSender(uint16_t transferID, int* result) {
    return with_file(transferID, required(result),
                     [&](FileManager&, const File& file) { return answer(file.is_sender(), result); });
}

unsigned zvxclient_getTransferStatus(uint16_t transferID, int* result) {
    return read_number(result, [&](FileManager& manager, Error& error) {
        return std::min(manager.get_mutable_file_info(transferID, error).state,
                        commonlib::File_Transfer_State::FINISHED);
    });
}

unsigned zvxclient_getCurrentTransferSpeed(uint16_t transferID, float* result) {
    return read_speed(transferID, result, &Speed::current_speed);
}

unsigned zvxclient_getAverageTransferSpeed(uint16_t transferID, float* result) {
    return read_speed(transferID, result, &Speed::average_speed);
}

unsigned zvxclient_getTransferRunTime(uint16_t transferID, uint64_t* result) {
    return read_speed(transferID, result, [](const Speed& speed) { return speed.bandwidth.run_seconds; });
}

unsigned zvxclient_getInstanceSpeedLimitUp(uint64_t* limit) {
    return read_number(limit, [](FileManager& manager, Error&) { return manager.get_instance_bandwidth_limit().up; });
}

unsigned zvxclient_getInstanceSpeedLimitDown(uint64_t* limit) {
    return read_number(limit, [](FileManager& manager, Error&) { return manager.get_instance_bandwidth_limit().down; });
}

unsigned zvxclient_getServerConnectionHandlerSpeedLimitUp(uint64_t handlerID, uint64_t* limit) {
    return read_number(limit, [&](FileManager& manager, Error& error) {
        return manager.get_server_bandwidth_limit(handlerID, error).up;
    });
}

unsigned zvxclient_getServerConnectionHandlerSpeedLimitDown(uint64_t handlerID, uint64_t* limit) {
    return read_number(limit, [&](FileManager& manager, Error& error) {
        return manager.get_server_bandwidth_limit(handlerID, error).down;
    });
}

unsigned zvxclient_getTransferSpeedLimit(uint16_t transferID, uint64_t* limit) {
    return read_number(limit, [&](FileManager& manager, Error& error) {
        return manager.get_transfer_bandwidth_limit(transferID, error);
    });
}

unsigned zvxclient_setInstanceSpeedLimitUp(uint64_t newLimit) {
    return set_instance_limit({.up = newLimit});
}

unsigned zvxclient_setInstanceSpeedLimitDown(uint64_t newLimit) {
    return set_instance_limit({.down = newLimit});
}

unsigned zvxclient_setServerConnectionHandlerSpeedLimitUp(uint64_t handlerID, uint64_t newLimit) {
    return set_handler_limit(handlerID, {.up = newLimit});
}

unsigned zvxclient_setServerConnectionHandlerSpeedLimitDown(uint64_t handlerID, uint64_t newLimit) {
    return set_handler_limit(handlerID, {.down = newLimit});
}

unsigned zvxclient_setTransferSpeedLimit(uint16_t transferID, uint64_t newLimit) {
    return with_file_manager(
        {}, [&](FileManager& manager) { return manager.set_transfer_bandwidth_limit(transferID, newLimit); });
}
