#include "log/sinks.hpp"

#include <string_view>
#include <system_error>
#include <utility>

#include "strings/platform.hpp"

namespace com::zentravox {
namespace {

using log_output::write;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

/// Marks a new file as UTF-8, and sets this run apart from the earlier ones in an old file.
void write_opening(std::FILE* file) {
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0) {
        write(file, byte_order_mark);
    } else {
        log_output::write_separator(file);
    }
}

} // namespace

void LogConsole::doLog(const std::string&, LogLevel level, const std::string&, std::uint64_t, const std::string&,
                       const std::string& completeLine) {
    std::error_code error;
    std::string line = strings::Platform::utf8_to_local_encoding(completeLine, error);
    if (error) line = "invalid utf8 string send to logging";
    line += '\n';

    const std::lock_guard lock(m_mutex);
    write(level == LogLevel_CRITICAL ? stderr : stdout, line);
}

void LogFile::setOptions(const LogFileOptions& options) {
    std::unique_lock lock(m_mutex);
    m_options.append = options.append;
    if (!options.fileName.empty()) setLogFile(options.fileName, std::move(lock));
}

void LogFile::setLogIdent(const std::string& fileName) {
    setLogFile(fileName, std::unique_lock(m_mutex));
}

void LogFile::setLogFile(const std::string& fileName, std::unique_lock<std::mutex> lock) {
    m_file.reset();
    m_options.fileName = fileName;
    if (openFile()) return;
    lock.unlock(); // The record comes back to this sink.
    Log::logging("Failed to open file for logging, file logging disabled", LogLevel_WARNING, "LogFile");
}

bool LogFile::openFile() {
    if (m_options.fileName.empty()) {
        write(stderr, "ERROR: openFile() filename not set\n");
        return false;
    }
    std::error_code error;
    const std::string path = strings::Platform::utf8_to_local_encoding(m_options.fileName, error);
    // "e" keeps the descriptor from the programs that a host starts.
    if (!error) m_file.reset(std::fopen(path.c_str(), m_options.append ? "abe" : "wbe"));
    if (!m_file) {
        log_output::report_open_failure(m_options.fileName);
        return false;
    }
    write_opening(m_file.get());
    return true;
}

void LogFile::doLog(const std::string&, LogLevel, const std::string&, std::uint64_t, const std::string&,
                    const std::string& completeLine) {
    const std::lock_guard lock(m_mutex);
    if (m_file) write(m_file.get(), completeLine + '\n');
}

LogUser::LogUser(Callback callback) : m_loggingCallback(callback) {
    if (m_loggingCallback) return;
    m_logInstance.unRegisterLogClass(*this); // Or the record would be handed to the null function.
    Log::assertion_failed("m_loggingCallback != __null", "LogUser");
}

void LogUser::doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
                    const std::string& time, const std::string& completeLine) {
    m_loggingCallback(message.c_str(), level, channel.c_str(), logID, time.c_str(), completeLine.c_str());
}

} // namespace com::zentravox
