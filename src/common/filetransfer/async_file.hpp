#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "base/bytes.hpp"
#include "common/filetransfer/file_handle.hpp"
#include "common/filetransfer/file_service.hpp"

namespace com::zentravox::asyncfile {

/// One file on a `File_Service`. Ask for one operation at a time; its completion runs on the thread of the service's
/// owner, unless a read or write asks otherwise. Closing alone is possible at any moment.
class Async_File {
public:
    using Counted = std::function<void(std::error_code, std::uint64_t bytes)>;

    /// A completion on the thread that moves the data saves waking two threads, which takes longer than a cached read
    /// or write. It holds up all other files, so it must be brief.
    enum class Completes_On { owner, io_thread };

    explicit Async_File(File_Service& service) : m_service(service) {}

    void async_open(std::string path, Open_Mode access, Create_Mode creation, Completion done);

    /// When the open fails, the size is still that of the file which the path names, if there is one.
    void async_open_get_size(std::string path, Open_Mode access, Create_Mode creation, Counted done);

    void async_get_size(Counted done);

    /// The bytes must stay where they are until the completion has run.
    void async_read(Byte_Span buffer, std::uint64_t position, Counted done, Completes_On thread = Completes_On::owner);
    void async_write(Byte_View bytes, std::uint64_t position, Counted done, Completes_On thread = Completes_On::owner);

    void async_truncate(Completion done);
    void async_close(Completion done);

    /// Closes the file now or, with an operation under way, right after it: the system would hand the descriptor to
    /// the next file that is opened, and the operation would hit that one.
    std::error_code sync_close();

    /// Deletes the open file, unless its path has come to name another.
    void unlink() { m_file->unlink(); }

    /// Deletes the file if opening created it. An open that is still under way is waited for, by the service.
    void unlink_if_created();

    bool is_open() const { return m_file->is_open(); }
    File_Service& get_file_service() { return m_service; }

private:
    struct Shared_File : File_Handle {
        std::atomic<unsigned> queued_operations = 0;
    };

    using Operation = std::function<Byte_Count(File_Handle&)>;

    /// The work that carries out an operation and has its outcome reported, if anybody listens.
    File_Service::Work job(Operation operation, Counted done = {}, Completes_On thread = Completes_On::owner);

    File_Service& m_service;
    const std::shared_ptr<Shared_File> m_file = std::make_shared<Shared_File>();
};

} // namespace com::zentravox::asyncfile
