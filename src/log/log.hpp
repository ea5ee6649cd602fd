#pragma once

#include <chrono>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include <zentravox/types.h>

#include "strings/concat.hpp"

namespace com::zentravox {

enum class LogClockSource : int { utc = 0, local };

enum class LogTimeFormat : int {
    readable = 0, ///< 2024-01-31 12:00:00.000000
    iso_extended, ///< 2024-01-31T12:00:00, with a fraction unless that is zero
    iso_basic,    ///< 20240131T120000, with a fraction unless that is zero
};

/// The process-wide logger. Any thread may log; the records go to all sinks that exist (see log/log_base.hpp).
///
/// A critical record ends the process. It is for our own bugs, never for anything that came from outside.
class Log {
public:
    /// @param logID  The connection or virtual server that the record belongs to, 0 for none.
    static void logging(std::string_view message, LogLevel level, std::string_view channel = {},
                        std::uint64_t logID = 0);

    /// Logs at the critical level, and so ends the process.
    [[noreturn]] static void critical(std::string_view message, std::string_view channel = {}, std::uint64_t logID = 0);

    /// Logs the critical record of a failed internal check.
    [[noreturn]] static void assertion_failed(std::string_view expression, std::string_view channel = {},
                                              std::string_view detail = {}, std::uint64_t logID = 0,
                                              std::source_location where = std::source_location::current());

    /// Whether a record of this level passes the verbosity.
    static bool is_kept(LogLevel level);

    static std::string getFormattedTime(LogClockSource source, LogTimeFormat format,
                                        std::chrono::system_clock::time_point time = std::chrono::system_clock::now());
    static std::string getPrintableLogLevel(LogLevel lvl);

    /// These pass the call on to every sink.
    static void setLogIdent(const std::string& ident);
    static void closeLogID(std::uint64_t logID);

    /// Writes the calling thread's stack where the server's extras are linked, and otherwise nothing.
    static void logTrace();
};

/// A component's way into the log. It builds a message only when the record is kept:
///
///     constexpr Log_Channel logger{"PktHandler"};
///     logger.with_id(server_id).warning("dropped ", count, " packets");
struct Log_Channel {
    std::string_view name;
    std::uint64_t id = 0;

    constexpr Log_Channel with_id(std::uint64_t logID) const { return {name, logID}; }

    void write(LogLevel level, const auto&... pieces) const {
        if (level == LogLevel_CRITICAL || Log::is_kept(level)) Log::logging(concat(pieces...), level, name, id);
    }

    [[noreturn]] void critical(const auto&... pieces) const { Log::critical(concat(pieces...), name, id); }
    void error(const auto&... pieces) const { write(LogLevel_ERROR, pieces...); }
    void warning(const auto&... pieces) const { write(LogLevel_WARNING, pieces...); }
    void debug(const auto&... pieces) const { write(LogLevel_DEBUG, pieces...); }
    void info(const auto&... pieces) const { write(LogLevel_INFO, pieces...); }
    void devel(const auto&... pieces) const { write(LogLevel_DEVEL, pieces...); }
};

} // namespace com::zentravox

/// Ends the process unless the expression holds, in every build: ZVX_ASSERT(expression[, channel[, detail[, logID]]]).
#define ZVX_ASSERT(expression, ...) \
    ((expression) ? void() : ::com::zentravox::Log::assertion_failed(#expression __VA_OPT__(, ) __VA_ARGS__))
