#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "strings/concat.hpp"

/// What the sinks that write to files share.
namespace com::zentravox::log_output {

struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, Close>;

inline void write(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

/// Sets this run apart from the earlier ones in a file.
inline void write_separator(std::FILE* file) {
    constexpr std::size_t length = 130;
    write(file, concat("\n\n", std::string(length, '='), "\n\n"));
}

inline void report_open_failure(std::string_view path) {
    write(stderr, concat("ERROR: openFile( file:", path, ") failed\n"));
}

} // namespace com::zentravox::log_output
