#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "log/file_output.hpp"
#include "log/log_base.hpp"

namespace com::zentravox {

/// Writes to standard output, and critical records to standard error.
class LogConsole final : public LogBase {
public:
    void flush() override {}
    void closeLogID(std::uint64_t) override {}
    void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
               const std::string& time, const std::string& completeLine) override;

private:
    std::mutex m_mutex;
};

struct LogFileOptions {
    std::string fileName;
    bool append = true;
};

/// Writes to one file, flushing every line. It drops records until it has been given a name that it can open.
class LogFile final : public LogBase {
public:
    /// An empty name leaves the present file open.
    void setOptions(const LogFileOptions& options);
    void setLogIdent(const std::string& fileName) override;

    void flush() override {}
    void closeLogID(std::uint64_t) override {}
    void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
               const std::string& time, const std::string& completeLine) override;

private:
    void setLogFile(const std::string& fileName, std::unique_lock<std::mutex> lock);
    bool openFile();

    std::mutex m_mutex;
    LogFileOptions m_options;
    log_output::File m_file;
};

/// Hands each record to a function of the host, on the thread that logs it.
class LogUser final : public LogBase {
public:
    using Callback = void (*)(const char* message, int level, const char* channel, std::uint64_t logID,
                              const char* time, const char* completeLine);

    explicit LogUser(Callback callback);

    void flush() override {}
    void closeLogID(std::uint64_t) override {}
    void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
               const std::string& time, const std::string& completeLine) override;

private:
    const Callback m_loggingCallback;
};

} // namespace com::zentravox
