#include "log/log_multi_file.hpp"

#include <filesystem>
#include <system_error>

#include "strings/platform.hpp"

namespace com::zentravox {

void LogMultiFile::setOptions(const LogFileOptions& options) {
    const std::lock_guard lock(m_mutex);
    m_append = options.append;
    if (m_baseFilename.empty()) m_baseFilename = options.fileName;
}

void LogMultiFile::setLogIdent(const std::string& baseFilename) {
    std::unique_lock lock(m_mutex);
    if (!m_baseFilename.empty()) {
        lock.unlock(); // The record comes back to this sink.
        Log::assertion_failed("m_baseFilename.empty()", "LogMultiFile");
    }
    m_baseFilename = baseFilename;
}

void LogMultiFile::closeLogID(std::uint64_t logID) {
    const std::lock_guard lock(m_mutex);
    m_files.erase(logID);
}

void LogMultiFile::doLog(const std::string&, LogLevel level, const std::string&, std::uint64_t logID,
                         const std::string&, const std::string& completeLine) {
    const std::uint64_t key = level == LogLevel_CRITICAL ? 0 : logID;
    const std::lock_guard lock(m_mutex);
    log_output::File& file = m_files[key];
    if (!file) file = open(key);
    if (file) log_output::write(file.get(), completeLine + '\n');
}

log_output::File LogMultiFile::open(std::uint64_t logID) const {
    std::error_code error;
    const std::string path =
        strings::Platform::utf8_to_local_encoding(concat(m_baseFilename, '_', logID, ".log"), error);
    if (error) {
        log_output::write(stderr, concat("could not convert filename to local encoding for ", logID, '\n'));
        return nullptr;
    }
    const bool existed = std::filesystem::is_regular_file(path, error);
    // "e" keeps the descriptor from the programs that a host starts.
    log_output::File file(std::fopen(path.c_str(), "abe"));
    if (!file) {
        log_output::report_open_failure(path);
    } else if (m_append && existed) {
        log_output::write_separator(file.get());
    }
    return file;
}

} // namespace com::zentravox
