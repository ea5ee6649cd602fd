#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "base/bytes.hpp"

namespace com::zentravox::keygen {

enum class Readers { everybody, owner };

/// One item of a key set.
struct Key_File {
    std::string name;
    Readers readers;
    std::string contents;
};

/// Creates all the files, and the folder if need be, or throws and leaves none. It never replaces a file.
void write_key_files(const std::filesystem::path& folder, std::span<const Key_File> files);

/// The contents of a .hex file.
std::string hex_line(Byte_View bytes);

/// The one line of a file. Throws if there is none.
std::string read_line_file(const std::filesystem::path& path);

/// Throws unless the file is hexadecimal.
Bytes read_hex_file(const std::filesystem::path& path);

/// Throws unless the file holds exactly as many bytes as `out`.
void read_hex_file(const std::filesystem::path& path, Byte_Span out);

} // namespace com::zentravox::keygen
