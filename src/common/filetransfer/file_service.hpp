#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/threads/io_thread.hpp"

namespace com::zentravox::asyncfile {

struct Folder_Item {
    std::string name;
    std::uint64_t size = 0;
    std::int64_t modified = 0; ///< In seconds since 1970.
    bool is_file = false;      ///< Otherwise it is a folder.
};

using Completion = std::function<void(std::error_code)>;

/// The file system for threads that must not wait for a disk. Paths are UTF-8.
///
/// One thread moves data and another does all else, so that a slow folder holds up no transfer. Whatever is asked of
/// the second waits for the reads and writes asked before it: a write that an ended transfer left behind cannot land
/// in the file after the next transfer has opened it.
class File_Service {
public:
    using Folder_Content = std::shared_ptr<std::vector<Folder_Item>>;

    /// @param owner  Where the completions of `Async_File` run.
    explicit File_Service(Io_Thread& owner) : m_owner(owner) {}
    ~File_Service() { stop(); }

    void start();
    /// Waits for all that has been asked.
    void stop();

    /// @name Folders and names
    /// Their completions run on the service's own thread.
    /// @{
    void async_folder_exists(std::string path, std::function<void(std::error_code, bool exists)> done);
    void async_folder_create(std::string path, Completion done);
    void async_folder_rename(std::string from, std::string to, Completion done);
    void async_file_rename(std::string from, std::string to, Completion done);

    /// Both only unlink, and so fail on a folder.
    void async_folder_delete(std::string path, Completion done);
    void async_file_delete(std::string path, Completion done);

    /// The files and folders in a folder, links followed. A failure comes with the entries found before it.
    void async_folder_content(std::string path, std::function<void(std::error_code, Folder_Content)> done);
    /// @}

    static std::error_code sync_file_delete(const std::string& path);

private:
    friend class Async_File;

    using Work = std::function<void()>;

    void queue_io(Work work) { m_io_thread.post(std::move(work)); }
    void queue_call(Work work);

    Io_Thread& m_owner;
    Io_Thread m_service_thread{"file service"};
    Io_Thread m_io_thread{"file io"};
};

} // namespace com::zentravox::asyncfile
