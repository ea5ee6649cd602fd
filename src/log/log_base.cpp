/*
 * Keeps the sinks in a linked list threaded through their own m_next, and passes each call along
 * it in order of registration. Sinks enter and leave through LogBase's constructor and destructor.
 */
#include "log/log_base.hpp"

#include <utility>

namespace com::zentravox {

// Initialised at compile time, so sinks that are static objects elsewhere can register before
// main().
constinit LogControl m_logInstance;

LogBase::LogBase() {
    m_logInstance.registerLogClass(*this);
}

LogBase::~LogBase() {
    m_logInstance.unRegisterLogClass(*this);
}

// Returns the link itself, either the one pointing at the sink or the null one at the end, so the
// first sink needs no special case.
LogBase*& LogControl::link_to(const LogBase* sink) {
    LogBase** link = &m_first;
    while (*link && *link != sink) link = &(*link)->m_next;
    return *link;
}

void LogControl::registerLogClass(LogBase& sink) {
    link_to(&sink) = &sink;
}

void LogControl::unRegisterLogClass(LogBase& sink) {
    // With A, B and C, removing B makes A point to C. An unknown sink changes nothing.
    if (LogBase*& link = link_to(&sink)) link = std::exchange(sink.m_next, nullptr);
}

void LogControl::doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
                       const std::string& time, const std::string& completeLine) {
    if (completeLine.empty()) return;
    for (LogBase* sink = m_first; sink; sink = sink->m_next) {
        sink->doLog(message, level, channel, logID, time, completeLine);
        if (level == LogLevel_CRITICAL) sink->flush();
    }
}

void LogControl::setLogIdent(const std::string& ident) {
    for (LogBase* sink = m_first; sink; sink = sink->m_next) sink->setLogIdent(ident);
}

void LogControl::closeLogID(std::uint64_t logID) {
    for (LogBase* sink = m_first; sink; sink = sink->m_next) sink->closeLogID(logID);
}

void LogControl::flushLog() {
    for (LogBase* sink = m_first; sink; sink = sink->m_next) sink->flush();
}

} // namespace com::zentravox
