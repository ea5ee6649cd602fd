#pragma once

#include <cstdint>
#include <string>

#include "log/log_base.hpp"

namespace com::zentravox {

/// Sends each record to the system log, as "channel|ID|message".
class LogSyslog final : public LogBase {
public:
    LogSyslog();
    ~LogSyslog() override;

    void flush() override {}
    void closeLogID(std::uint64_t) override {}
    void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
               const std::string& time, const std::string& completeLine) override;
};

} // namespace com::zentravox
