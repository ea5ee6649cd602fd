/*
 * Carries out file system work away from the caller's thread and reports through callbacks. Reads
 * and writes run on the data thread; every other call passes through that thread and on to the
 * service thread. The folder functions wrap blocking helpers in work that owns its paths and
 * callback. Those helpers first convert a path to its local form and stop there if that fails.
 */
#include "common/filetransfer/file_service.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/files/local_path.hpp"

namespace com::zentravox::asyncfile {
namespace {

using File_Status = struct stat;

/// Makes a system call on the local form of a path.
std::error_code call_with(const std::string& path, auto system_call) {
    const Local_Path local(path);
    if (local.error) return local.error;
    return system_call(local.text.c_str()) == 0 ? std::error_code() : last_system_error();
}

// Both paths are converted before the system is asked, so a bad target name leaves the source
// untouched. A move to another file system fails with EXDEV; nothing is copied.
std::error_code rename_path(const std::string& from, const std::string& to) {
    const Local_Path source(from);
    if (source.error) return source.error;
    return call_with(to, [&](const char* target) { return std::rename(source.text.c_str(), target); });
}

std::error_code append_item(const std::filesystem::path& entry, std::vector<Folder_Item>& items) {
    File_Status status{};
    if (stat(entry.c_str(), &status) != 0) return last_system_error();

    std::error_code error;
    std::string name = strings::Platform::local_encoding_to_utf8(entry.filename().native(), error);
    const bool is_file = S_ISREG(status.st_mode);
    // Pipes, sockets and devices are left out without an error.
    if (!error && (is_file || S_ISDIR(status.st_mode))) {
        items.push_back({std::move(name), static_cast<std::uint64_t>(status.st_size), status.st_mtime, is_file});
    }
    return error;
}

std::error_code list_folder(const std::string& path, std::vector<Folder_Item>& items) {
    const Local_Path local(path);
    if (local.error) return local.error;

    std::error_code error;
    // On an error the iterator becomes the end, so the loop stops by itself and the error has to
    // be looked at afterwards.
    for (std::filesystem::directory_iterator entry(local.text, error), end; entry != end; entry.increment(error)) {
        if (auto failure = append_item(entry->path(), items)) return failure;
    }
    // Error_Condition matches errno values in the system category only, and the library may report
    // in another, so the number is moved over.
    return error ? std::error_code(error.value(), std::system_category()) : std::error_code();
}

} // namespace

void File_Service::start() {
    m_service_thread.start();
    m_io_thread.start();
}

void File_Service::stop() {
    // The data thread goes first, because its work may still post calls to the service thread.
    m_io_thread.stop();
    m_service_thread.stop();
}

void File_Service::queue_call(Work work) {
    // With a write and then a close queued, the close is passed on only when the write is done.
    // This does not hold the other way round: a read queued after a call may overtake it, so wait
    // for the call's completion first.
    queue_io([this, work = std::move(work)]() mutable { m_service_thread.post(std::move(work)); });
}

void File_Service::async_folder_exists(std::string path, std::function<void(std::error_code, bool)> done) {
    queue_call([path = std::move(path), done = std::move(done)] {
        File_Status status{};
        const auto error = call_with(path, [&](const char* local) { return stat(local, &status); });
        // A missing entry, or a file in the place of a parent folder, is a plain no. Other
        // failures, such as EACCES, are passed on, since they leave the question open.
        const bool is_absent = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
        done(is_absent ? std::error_code() : error, !error && S_ISDIR(status.st_mode));
    });
}

void File_Service::async_folder_create(std::string path, Completion done) {
    // The process's umask still takes bits away: 022 leaves 0755.
    constexpr mode_t owner_and_group_write = 0775;
    queue_call([path = std::move(path), done = std::move(done)] {
        done(call_with(path, [](const char* local) { return mkdir(local, owner_and_group_write); }));
    });
}

void File_Service::async_folder_rename(std::string from, std::string to, Completion done) {
    queue_call([from = std::move(from), to = std::move(to), done = std::move(done)] { done(rename_path(from, to)); });
}

void File_Service::async_file_rename(std::string from, std::string to, Completion done) {
    async_folder_rename(std::move(from), std::move(to), std::move(done));
}

void File_Service::async_folder_delete(std::string path, Completion done) {
    async_file_delete(std::move(path), std::move(done));
}

void File_Service::async_file_delete(std::string path, Completion done) {
    queue_call([path = std::move(path), done = std::move(done)] { done(sync_file_delete(path)); });
}

void File_Service::async_folder_content(std::string path, std::function<void(std::error_code, Folder_Content)> done) {
    queue_call([path = std::move(path), done = std::move(done)] {
        const auto items = std::make_shared<std::vector<Folder_Item>>();
        // The order of evaluation does not matter: the pointer leads to the same vector, which is
        // filled before the callback runs. It is never null, even on failure.
        done(list_folder(path, *items), items);
    });
}

std::error_code File_Service::sync_file_delete(const std::string& path) {
    // Runs on the calling thread and does not wait for queued work.
    return call_with(path, unlink);
}

} // namespace com::zentravox::asyncfile
