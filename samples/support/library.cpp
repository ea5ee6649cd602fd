#include "support/library.hpp"

#include <clocale>
#include <cstdlib>

namespace sample {

int run_with_library(const ServerLibFunctions& callbacks, const std::function<bool()>& body) {
    std::setvbuf(stdout, nullptr, _IONBF, 0); // Prompts end without a line feed, and the output may be a pipe.
    std::setlocale(LC_CTYPE, "");             // The library writes file names and its log in this encoding.

    constexpr int log_sinks = LOG_SINK_FILE | LOG_SINK_CONSOLE | LOG_SINK_CALLBACK;
    if (failed_with_text(zvxserver_initServerLib(&callbacks, log_sinks, nullptr), "Error initialzing serverlib: %s\n"))
        return EXIT_FAILURE;
    const bool succeeded = body();
    if (failed(zvxserver_destroyServerLib(), "Error destroying server lib: %d\n")) return EXIT_FAILURE;
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

bool print_version() {
    char* version = nullptr;
    if (failed(zvxserver_getServerLibVersion(&version), "Error querying server lib version: %d\n")) return false;
    std::printf("Server lib version: %s\n", take_text(version).c_str());
    return true;
}

bool failed(unsigned error, const char* format) {
    if (error != ERROR_ok) std::printf(format, error);
    return error != ERROR_ok;
}

bool failed_with_text(unsigned error, const char* format) {
    if (error != ERROR_ok) std::printf(format, error_text(error).c_str());
    return error != ERROR_ok;
}

std::string error_text(unsigned error) {
    char* text = nullptr;
    return zvxserver_getGlobalErrorMessage(error, &text) == ERROR_ok ? take_text(text) : std::to_string(error);
}

std::string take_text(char* text) {
    std::string copy = text;
    zvxserver_freeMemory(text);
    return copy;
}

std::optional<std::string> server_text(uint64_t server, VirtualServerProperty property, const char* error_format) {
    char* text = nullptr;
    if (failed(zvxserver_getVirtualServerVariableAsString(server, property, &text), error_format)) return {};
    return take_text(text);
}

std::optional<std::string> channel_name(uint64_t server, uint64_t channel, const char* error_format) {
    char* text = nullptr;
    if (failed(zvxserver_getChannelVariableAsString(server, channel, CHANNEL_NAME, &text), error_format)) return {};
    return take_text(text);
}

std::optional<std::string> nickname(uint64_t server, uint16_t client, const char* error_format) {
    char* text = nullptr;
    if (failed(zvxserver_getClientVariableAsString(server, client, CLIENT_NICKNAME, &text), error_format)) return {};
    return take_text(text);
}

} // namespace sample
