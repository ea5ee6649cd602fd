#include "log/log_syslog.hpp"

#include <syslog.h>

#include <array>
#include <cstddef>

namespace com::zentravox {
namespace {

constexpr std::array priority_of_level{LOG_CRIT, LOG_ERR, LOG_WARNING, LOG_DEBUG, LOG_INFO, LOG_INFO};

} // namespace

LogSyslog::LogSyslog() {
    openlog(nullptr, LOG_PID | LOG_ODELAY, LOG_USER);
}

LogSyslog::~LogSyslog() {
    closelog();
}

void LogSyslog::doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
                      const std::string&, const std::string&) {
    const auto index = static_cast<std::size_t>(level);
    if (index >= priority_of_level.size()) return;
    syslog(priority_of_level[index], "%s", concat(channel, '|', logID, '|', message).c_str());
}

} // namespace com::zentravox
