#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace com::zentravox::test {

/// A private, empty folder that goes away with all its contents.
class Temp_Folder {
public:
    Temp_Folder();
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;
    ~Temp_Folder();

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string read_file(const std::filesystem::path& path);

/// All that lies below a folder, by relative path: each file with its contents, and each folder as "/".
std::map<std::string, std::string> read_tree(const std::filesystem::path& folder);

void write_file(const std::filesystem::path& path, std::string_view contents);

} // namespace com::zentravox::test
