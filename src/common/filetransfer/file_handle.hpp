#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>

#include "base/bytes.hpp"

namespace com::zentravox::asyncfile {

enum class Open_Mode { READ, WRITE, READ_WRITE };

enum class Create_Mode {
    OPEN_EXISTING,
    OPEN_OR_CREATE,
    CREATE_OR_TRUNCATE,
    CREATE_NEW, ///< Fails with EEXIST when the file is there.
};

/// A size or a count of bytes, or why there is none.
struct Byte_Count {
    std::error_code error;
    std::uint64_t bytes = 0;
};

/// An open regular file, with blocking operations. Paths are UTF-8.
class File_Handle {
public:
    File_Handle() = default;
    File_Handle(const File_Handle&) = delete;
    File_Handle& operator=(const File_Handle&) = delete;
    ~File_Handle() { close(); }

    /// Anything but a regular file is `file_invalid_name`.
    std::error_code open(const std::string& path, Open_Mode access, Create_Mode creation);
    std::error_code close();

    /// Any thread may ask these two.
    bool is_open() const { return m_descriptor != closed; }
    bool was_created() const { return m_created; }

    Byte_Count size() const;

    /// May move fewer bytes than asked; a read at the end of the file moves none.
    Byte_Count read(Byte_Span buffer, std::uint64_t position) const;
    /// Moves every byte, or gives the system's reason for stopping with what it moved until then.
    Byte_Count write(Byte_View bytes, std::uint64_t position) const;

    std::error_code truncate() const;

    /// Deletes the file, unless the path by which it was opened has come to name another.
    void unlink() const;

private:
    static constexpr int closed = -1;

    std::string m_local_path;
    std::atomic<int> m_descriptor = closed;
    std::atomic<bool> m_created = false;
};

} // namespace com::zentravox::asyncfile
