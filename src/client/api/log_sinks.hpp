#pragma once

#include <optional>
#include <string>

#include "log/sinks.hpp"

namespace com::zentravox::client {

/// The log sinks that the host has asked for. One that cannot be opened is reported to those before it.
class Log_Sinks {
public:
    /// @param sinks  `LogSinkBit`s.
    Log_Sinks(int sinks, const std::string& folder, LogUser::Callback callback);

private:
    void open_file(const std::string& folder);
    void open_callback(LogUser::Callback callback);

    std::optional<LogConsole> m_console;
    std::optional<LogFile> m_file;
    std::optional<LogUser> m_callback;
};

} // namespace com::zentravox::client
