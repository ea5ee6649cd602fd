#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "log/log.hpp"

namespace com::zentravox {

/// A sink. It receives every kept record for as long as it exists, from any thread and from several at once.
///
/// The list of sinks has no lock: create and destroy them only while no other thread logs, which means before a
/// library starts its threads and after it has joined them.
class LogBase {
public:
    using Critical_Handler = void (*)(const std::string& message, const std::string& channel, std::uint64_t logID,
                                      const std::string& time, const std::string& completeLine);

    LogBase();
    LogBase(const LogBase&) = delete;
    LogBase& operator=(const LogBase&) = delete;
    virtual ~LogBase();

    virtual void flush() = 0;
    /// Closes whatever output belongs to this ID alone.
    virtual void closeLogID(std::uint64_t logID) = 0;
    /// Writes one record. `completeLine` has no line feed at its end.
    virtual void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
                       const std::string& time, const std::string& completeLine) = 0;
    virtual void setLogIdent(const std::string& /*ident*/) {}

    /// Records of a higher level than this are dropped. Any number is taken.
    static void setLogVerbosity(int verbosity) { m_LogVerbosity = verbosity; }
    static void setLogClock(LogClockSource source) { m_LogClockSource = source; }
    static void setLogTimeFormat(LogTimeFormat format) { m_LogTimeFormat = format; }
    /// The handler runs after the sinks have written a critical record, just before the process ends.
    static void setHandleCriticalMessage(Critical_Handler handler) { m_HandleCriticalMessage = handler; }

    /// Always empty: a sink gets its line ready-made.
    static std::string makeLogString(const std::string&, const std::string&, LogLevel, std::uint64_t) { return {}; }

    static inline std::atomic<int> m_LogVerbosity{LogLevel_DEVEL};
    static inline std::atomic<LogClockSource> m_LogClockSource{LogClockSource::utc};
    static inline std::atomic<LogTimeFormat> m_LogTimeFormat{LogTimeFormat::readable};
    static inline std::atomic<Critical_Handler> m_HandleCriticalMessage{nullptr};

private:
    friend class LogControl;
    LogBase* m_next = nullptr;
};

/// The sinks, in the order of their registration. They are linked through themselves, so that the list needs no
/// construction or destruction and serves a host's static constructors and exit handlers too.
class LogControl {
public:
    void registerLogClass(LogBase& sink);
    void unRegisterLogClass(LogBase& sink);

    /// Hands the record to every sink, and flushes each after a critical one.
    void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
               const std::string& time, const std::string& completeLine);
    void setLogIdent(const std::string& ident);
    void closeLogID(std::uint64_t logID);
    void flushLog();

private:
    /// The link that points to the sink, or the null one that ends the list.
    LogBase*& link_to(const LogBase* sink);

    LogBase* m_first = nullptr;
};

extern constinit LogControl m_logInstance;

} // namespace com::zentravox
