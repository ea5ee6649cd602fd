/*
 * Key files are written here as a group and read back one at a time. Writing first looks for any
 * file in the way, then creates each one exclusively and notes it in a list, from which everything
 * is removed again if a later step throws. Hexadecimal contents end in a line break, which the
 * readers drop before decoding.
 */
#include "key_folder.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "base/scope_exit.hpp"

namespace com::zentravox::keygen {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void throw_system_error(const fs::path& path) {
    // `errno` is read here, so this must be called straight after the failed call, before anything
    // else can change it.
    throw std::system_error(errno, std::generic_category(), path.string());
}

[[noreturn]] void throw_damaged(const fs::path& path) {
    throw std::runtime_error(path.string() + " is damaged");
}

/// A secret has its mode from the first moment on. The path joins `created` as soon as the file exists.
void create_file(const fs::path& path, const Key_File& file, std::vector<fs::path>& created) {
    const mode_t mode = file.readers == Readers::owner ? 0600 : 0644;
    // O_EXCL makes the open fail if the file has appeared since the caller's check, so nothing is
    // overwritten even then.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) throw_system_error(path);
    const Scope_Exit close_file([&] { ::close(descriptor); });
    created.push_back(path);

    // One write may take only part of the data: if 100 of 129 bytes go out, the loop goes round
    // again with the other 29.
    for (std::string_view rest = file.contents; !rest.empty();) {
        const ssize_t written = ::write(descriptor, rest.data(), rest.size());
        if (written < 0) throw_system_error(path);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some errors only show when the data is forced to the disk, and they must count as a failure
    // while the files can still be removed.
    if (::fsync(descriptor) != 0) throw_system_error(path);
}

} // namespace

void write_key_files(const fs::path& folder, std::span<const Key_File> files) {
    // All names are checked before anything is created, so a refusal leaves the folder as it was.
    for (const Key_File& file : files) {
        if (fs::exists(folder / file.name)) {
            throw std::runtime_error((folder / file.name).string() + " exists, and a key set is never overwritten");
        }
    }
    fs::create_directories(folder);
    std::vector<fs::path> created;
    try {
        for (const Key_File& file : files) create_file(folder / file.name, file, created);
    } catch (...) {
        // With an error code, `remove` does not throw, so a failed removal neither stops the
        // others nor hides the original exception.
        std::error_code ignored;
        for (const fs::path& path : created) fs::remove(path, ignored);
        throw;
    }
}

std::string hex_line(Byte_View bytes) {
    // libsodium ends its text with a null character, which needs the extra place: 32 bytes give 64
    // digits, and the null at index 64 then becomes the line break.
    std::string line(2 * bytes.size() + 1, '\0');
    sodium_bin2hex(line.data(), line.size(), bytes.data(), bytes.size());
    line.back() = '\n';
    return line;
}

std::string read_line_file(const fs::path& path) {
    std::string line;
    if (!(std::ifstream(path) >> line)) throw std::runtime_error("cannot read " + path.string());
    return line;
}

Bytes read_hex_file(const fs::path& path) {
    const std::string digits = read_line_file(path);
    Bytes bytes(digits.size() / 2);
    // With no end pointer given, a character that is not a digit makes this fail. So does an odd
    // count: 65 digits leave one over after 32 bytes.
    if (sodium_hex2bin(bytes.data(), bytes.size(), digits.data(), digits.size(), nullptr, nullptr, nullptr) != 0)
        throw_damaged(path);
    return bytes;
}

void read_hex_file(const fs::path& path, Byte_Span out) {
    const Bytes bytes = read_hex_file(path);
    // The sizes must agree before the copy, which would otherwise run past `out` or leave part of
    // it unset.
    if (bytes.size() != out.size()) throw_damaged(path);
    std::ranges::copy(bytes, out.begin());
}

} // namespace com::zentravox::keygen
