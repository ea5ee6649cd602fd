/*
 * Opens one regular file and works on it with blocking system calls, whose -1 and errno become a
 * std::error_code. A successful open() stores the descriptor and the local path that the other
 * methods rely on, and close() puts -1 back, which the system refuses as a descriptor. Reads and
 * writes name their position, so there is no file offset to keep in step.
 */
#include "common/filetransfer/file_handle.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/local_path.hpp"
#include "common/filetransfer/file_errors.hpp"

namespace com::zentravox::asyncfile {
namespace {

static_assert(sizeof(off_t) == sizeof(std::uint64_t), "build with _FILE_OFFSET_BITS=64");

using File_Status = struct stat;

// Repeats a call that a signal broke off. close() must stay out of this: on Linux the descriptor
// is gone even after EINTR, and a second try could close one that another thread has just opened.
auto uninterrupted(auto system_call) {
    for (;;) {
        const auto result = system_call();
        if (result != -1 || errno != EINTR) return result;
    }
}

std::error_code outcome_of(int result) {
    return result == -1 ? last_system_error() : std::error_code();
}

Byte_Count count_of(ssize_t result) {
    return result == -1 ? Byte_Count{last_system_error()} : Byte_Count{{}, static_cast<std::uint64_t>(result)};
}

int open_descriptor(const std::string& path, Open_Mode access, int creation_flags) {
    constexpr mode_t everybody = 0666;
    const int access_flags = access == Open_Mode::WRITE        ? O_WRONLY
                             : access == Open_Mode::READ_WRITE ? O_RDWR
                                                               : O_RDONLY;
    // A named pipe must not make us wait, nor a terminal become ours, before we see what it is.
    const int flags = access_flags | creation_flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    return uninterrupted([&] { return ::open(path.c_str(), flags, everybody); });
}

// Gives a wrong kind of path one answer: opening a folder for writing fails with EISDIR and a
// named pipe without a reader with ENXIO, yet open() reports file_invalid_name for both.
bool names_other_than_a_file(const std::string& path) {
    File_Status status{};
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool is_regular_file(int descriptor) {
    File_Status status{};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::error_code File_Handle::open(const std::string& path, Open_Mode access, Create_Mode creation) {
    const Local_Path local(path);
    if (local.error) return local.error;

    // Only an exclusive creation tells whether the file is ours.
    const bool must_exist = creation == Create_Mode::OPEN_EXISTING;
    int descriptor = open_descriptor(local.text, access, must_exist ? 0 : O_CREAT | O_EXCL);
    m_created = !must_exist && descriptor != closed;
    // The file exists, so a second try without O_EXCL opens it and m_created stays false. Should
    // it vanish in between, O_CREAT makes a new one, which still does not count as created here.
    if (descriptor == closed && errno == EEXIST && creation != Create_Mode::CREATE_NEW) {
        descriptor = open_descriptor(local.text, access,
                                     creation == Create_Mode::CREATE_OR_TRUNCATE ? O_CREAT | O_TRUNC : O_CREAT);
    }

    const std::error_code not_a_file = make_error_code(Error_Condition::file_invalid_name);
    if (descriptor == closed) {
        // Saved first, since the stat in names_other_than_a_file may overwrite errno.
        const std::error_code failure = last_system_error();
        return names_other_than_a_file(local.text) ? not_a_file : failure;
    }
    // A folder opens for reading without an error, so success alone proves nothing.
    if (!is_regular_file(descriptor)) {
        ::close(descriptor);
        return not_a_file;
    }
    // Stored before the atomic descriptor: a thread that sees is_open() may at once call unlink(),
    // which reads the path.
    m_local_path = local.text;
    m_descriptor = descriptor;
    return {};
}

std::error_code File_Handle::close() {
    // The exchange hands the descriptor to one caller only, so a second close, such as the
    // destructor's, does nothing and reports success.
    const int descriptor = m_descriptor.exchange(closed);
    return descriptor == closed ? std::error_code() : outcome_of(::close(descriptor));
}

Byte_Count File_Handle::size() const {
    File_Status status{};
    if (auto error = outcome_of(fstat(m_descriptor, &status))) return {error};
    return {{}, static_cast<std::uint64_t>(status.st_size)};
}

Byte_Count File_Handle::read(Byte_Span buffer, std::uint64_t position) const {
    return count_of(
        uninterrupted([&] { return pread(m_descriptor, buffer.data(), buffer.size(), static_cast<off_t>(position)); }));
}

Byte_Count File_Handle::write(Byte_View bytes, std::uint64_t position) const {
    // A disk that fills up takes what it has room for, and only the write of the rest says why it stopped.
    Byte_Count written;
    // With 100 bytes and room for 60, the first step moves 60, and the second asks for 40 at
    // position + 60 and gets ENOSPC; the answer is 60 bytes with that error. A step of 0 bytes
    // must end the loop, which would otherwise not advance.
    while (written.bytes < bytes.size()) {
        const Byte_View rest = bytes.subspan(static_cast<std::size_t>(written.bytes));
        const Byte_Count step = count_of(uninterrupted([&] {
            return pwrite(m_descriptor, rest.data(), rest.size(), static_cast<off_t>(position + written.bytes));
        }));
        written.error = step.error;
        written.bytes += step.bytes;
        if (step.error || step.bytes == 0) break;
    }
    return written;
}

std::error_code File_Handle::truncate() const {
    return outcome_of(uninterrupted([&] { return ftruncate(m_descriptor, 0); }));
}

void File_Handle::unlink() const {
    File_Status opened{};
    File_Status named{};
    // A replacement differs in device or inode number and is left alone. Call this before close(),
    // as fstat needs the open descriptor.
    if (fstat(m_descriptor, &opened) != 0 || stat(m_local_path.c_str(), &named) != 0) return;
    if (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) ::unlink(m_local_path.c_str());
}

} // namespace com::zentravox::asyncfile
