#pragma once

#include <optional>
#include <string>

#include <zentravox/server_callbacks.h>

#include "common/errors/error.hpp"
#include "log/log_multi_file.hpp"
#include "log/log_syslog.hpp"
#include "log/sinks.hpp"

namespace com::zentravox::server {

/// The log sinks that the host has asked for.
class Log_Sinks {
public:
    /// Resets the verbosity, and opens the sinks of these `LogSinkBit`s up to the first that fails.
    Error open(int sinks, const std::string& folder, const ServerLibFunctions& functions);

private:
    Error open_files(const std::string& folder);
    void open_callback(const ServerLibFunctions& functions);

    std::optional<LogConsole> m_console;
    std::optional<LogMultiFile> m_files;
    std::optional<LogUser> m_callback;
    std::optional<LogSyslog> m_syslog;
};

} // namespace com::zentravox::server
