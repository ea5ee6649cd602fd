/*
 * Opens the log sinks picked by a bit mask and holds them as members, so a sink lasts as long as
 * its Log_Sinks object. The constructor works through console, file and callback in that order,
 * because opening the later ones may itself log, and such a message can only reach a sink that is
 * already open.
 */
#include "client/api/log_sinks.hpp"

#include "client/api/loggers.hpp"
#include "common/files/file_helpers.hpp"
#include "common/text/string_helper.hpp"

namespace com::zentravox::client {
namespace {

/// As zvxclient_2026-01-31__12_00_00.000000.log
std::string log_file_name() {
    // For a timestamp of "2026-01-31 12:00:00.000000" the space becomes "__" here, and the next
    // line turns the colons, which Windows forbids in file names, into "_".
    const std::string time = StringHelper::stringReplace(" ", "__", StringHelper::getFileLoggingTimestampString());
    return concat("zvxclient_", StringHelper::stringReplace(":", "_", time), ".log");
}

} // namespace

Log_Sinks::Log_Sinks(int sinks, const std::string& folder, LogUser::Callback callback) {
    if (sinks & LOG_SINK_CONSOLE) m_console.emplace();
    if (sinks & LOG_SINK_FILE) open_file(folder);
    if (sinks & LOG_SINK_CALLBACK) open_callback(callback);
}

void Log_Sinks::open_file(const std::string& folder) {
    if (!CustomFileHelpers::directoryExists(folder) && CustomFileHelpers::createDirectory(folder)) {
        library_logger.error("Failed to create \"", folder, "\" directory");
    }
    // Reached even when the folder could not be created, so the file sink exists in either case.
    m_file.emplace().setOptions({.fileName = concat(folder, '/', log_file_name()), .append = false});
}

void Log_Sinks::open_callback(LogUser::Callback callback) {
    if (callback) {
        m_callback.emplace(callback);
    } else {
        library_logger.warning(
            "User-Logging enabled but onUserLoggingMessageEvent callback is NULL. No User-Logging will take place");
    }
}

} // namespace com::zentravox::client
