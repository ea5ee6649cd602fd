/*
 * Turns log calls into aligned text lines and hands them to the sinks through m_logInstance. A
 * record must pass the verbosity before write_record() takes the time, builds the line and passes
 * on both the raw message and the line. A critical record also goes to the handler, if one is set,
 * and the process then ends whether or not the record was kept.
 */
#include "log/log.hpp"

#include <array>
#include <cstdlib>
#include <ctime>

#include "log/log_base.hpp"

namespace com::zentravox {
namespace {

// The level's number is the index, so the order must match the enum, and a new level needs its
// name here.
constexpr std::array level_names{"CRITICAL", "ERROR", "WARNING", "DEBUG", "INFO", "DEVELOP"};

// Fits the longest name, "CRITICAL".
constexpr std::size_t level_width = 8;
constexpr std::size_t channel_width = 14;
constexpr std::size_t id_width = 3;
constexpr std::size_t fraction_digits = 6;

const char* date_pattern(LogTimeFormat format) {
    if (format == LogTimeFormat::readable) return "%Y-%m-%d %H:%M:%S";
    return format == LogTimeFormat::iso_basic ? "%Y%m%dT%H%M%S" : "%Y-%m-%dT%H:%M:%S";
}

void append_column(std::string& line, std::string_view text, std::size_t width) {
    line += text;
    // A longer text is not cut but pushes the later columns right. The comparison also keeps the
    // unsigned subtraction from wrapping.
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += '|';
}

std::string format_line(std::string_view time, LogLevel level, std::string_view channel, std::uint64_t logID,
                        std::string_view message) {
    std::string line;
    append_column(line, time, 0);
    append_column(line, Log::getPrintableLogLevel(level), level_width);
    append_column(line, channel, channel_width);
    append_column(line, logID == 0 ? std::string() : std::to_string(logID), id_width);

    // Further lines of a message are indented to start below its first one. A readable time of 26
    // characters and columns that fit give 27 + 9 + 15 + 4 = 55 blanks.
    const std::size_t header_length = line.size();
    line.reserve(header_length + message.size());
    for (const char character : message) {
        line += character;
        if (character == '\n') line.append(header_length, ' ');
    }
    return line;
}

void write_record(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID) {
    const std::string time = Log::getFormattedTime(LogBase::m_LogClockSource, LogBase::m_LogTimeFormat);
    const std::string line = format_line(time, level, channel, logID, message);
    m_logInstance.doLog(message, level, channel, logID, time, line);
    if (level != LogLevel_CRITICAL) return;
    // The handler is loaded once, so the pointer tested is the one called, even if another thread
    // changes it.
    if (const auto handler = LogBase::m_HandleCriticalMessage.load()) handler(message, channel, logID, time, line);
}

} // namespace

void Log::logging(std::string_view message, LogLevel level, std::string_view channel, std::uint64_t logID) {
    // critical() does not return, so the record is not written twice.
    if (level == LogLevel_CRITICAL) critical(message, channel, logID);
    if (is_kept(level)) write_record(std::string(message), level, std::string(channel), logID);
}

void Log::critical(std::string_view message, std::string_view channel, std::uint64_t logID) {
    if (is_kept(LogLevel_CRITICAL)) write_record(std::string(message), LogLevel_CRITICAL, std::string(channel), logID);
    // _Exit() runs no destructors or exit handlers, so LogControl::doLog() has to flush the sinks
    // after a critical record.
    std::_Exit(EXIT_FAILURE);
}

void Log::assertion_failed(std::string_view expression, std::string_view channel, std::string_view detail,
                           std::uint64_t logID, std::source_location where) {
    critical(concat("Assertion \"", expression, "\" failed at ", where.file_name(), ':', where.line(), "; ", detail),
             channel, logID);
}

bool Log::is_kept(LogLevel level) {
    // Relaxed order is enough, as no other data depends on the verbosity.
    return level <= LogBase::m_LogVerbosity.load(std::memory_order_relaxed);
}

std::string Log::getFormattedTime(LogClockSource source, LogTimeFormat format,
                                  std::chrono::system_clock::time_point time) {
    // Rounding down keeps the fraction positive before 1970 too: -0.25 s becomes second -1 and
    // 750000 microseconds.
    const auto whole_seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto microseconds = std::chrono::floor<std::chrono::microseconds>(time - whole_seconds).count();

    const std::time_t seconds = std::chrono::system_clock::to_time_t(whole_seconds);
    // The _r functions fill this local struct instead of shared storage, so threads do not
    // overwrite each other's result.
    std::tm fields{};
    (source == LogClockSource::utc ? gmtime_r : localtime_r)(&seconds, &fields);
    std::array<char, 32> date{};
    std::string text(date.data(), std::strftime(date.data(), date.size(), date_pattern(format), &fields));

    if (microseconds != 0 || format == LogTimeFormat::readable) {
        // Leading zeros are restored here: 45 microseconds become ".000045".
        const std::string fraction = std::to_string(microseconds);
        text.append(".").append(fraction_digits - fraction.size(), '0').append(fraction);
    }
    return text;
}

std::string Log::getPrintableLogLevel(LogLevel lvl) {
    ZVX_ASSERT(lvl >= 0 && lvl <= LogLevel_DEVEL);
    return level_names[static_cast<std::size_t>(lvl)];
}

void Log::setLogIdent(const std::string& ident) {
    m_logInstance.setLogIdent(ident);
}

void Log::closeLogID(std::uint64_t logID) {
    m_logInstance.closeLogID(logID);
}

} // namespace com::zentravox
