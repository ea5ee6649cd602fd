/*
 * Opens the log outputs that the host selects as bits of one mask. The order is console, files,
 * callback, syslog; a folder that cannot be created ends it there, with the later sinks still
 * closed.
 */
#include "server/api/log_sinks.hpp"

#include "common/files/file_helpers.hpp"
#include "common/text/string_helper.hpp"
#include "server/api/loggers.hpp"
#include "server/host/host_call.hpp"

namespace com::zentravox::server {
namespace {

/// As 2026-01-31__12_00_00.000000
std::string start_time_for_file_names() {
    // The readable form contains a space and colons, and Windows allows no colon in a file name.
    const std::string time = Log::getFormattedTime(LogClockSource::utc, LogTimeFormat::readable);
    return StringHelper::stringReplace(":", "_", StringHelper::stringReplace(" ", "__", time));
}

} // namespace

Error Log_Sinks::open(int sinks, const std::string& folder, const ServerLibFunctions& functions) {
    LogBase::setLogVerbosity(LogLevel_DEVEL);
    // Opened before the folder is touched, so the console is there when `open_files` logs a
    // failure.
    if (sinks & LOG_SINK_CONSOLE) m_console.emplace();
    if (sinks & LOG_SINK_FILE) {
        if (auto error = open_files(folder)) return error;
    }
    if (sinks & LOG_SINK_CALLBACK) open_callback(functions);
    if (sinks & LOG_SINK_SYSLOG) m_syslog.emplace();
    return Error::ok;
}

Error Log_Sinks::open_files(const std::string& folder) {
    // A folder left by an earlier run counts as success.
    if (auto error = CustomFileHelpers::createDirectory(folder); error && error != Error::file_already_exists) {
        start_logger.error("Failed to create \"", folder, "\" directory");
        return error;
    }
    m_files.emplace().setOptions(
        {.fileName = concat(folder, "/zvserver_", start_time_for_file_names()), .append = false});
    return Error::ok;
}

void Log_Sinks::open_callback(const ServerLibFunctions& functions) {
    // A missing callback costs only this sink: `open` goes on and still succeeds.
    if (const auto callback = host_function<&ServerLibFunctions::onUserLoggingMessageEvent>(functions)) {
        m_callback.emplace(callback);
    } else {
        start_logger.warning(
            "User-Logging enabled but onUserLoggingMessageEvent callback is NULL. No User-Logging will take place");
    }
}

} // namespace com::zentravox::server
