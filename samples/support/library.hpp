#pragma once

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <zentravox/server.h>

// Starting and stopping the server library, and taking over what it hands out.

namespace sample {

/// Starts the library, runs `body` and stops the library again.
/// @return The program's exit status, which is a failure if `body` answers false.
int run_with_library(const ServerLibFunctions& callbacks, const std::function<bool()>& body);

bool print_version();

/// Both tell whether a call has failed, and if so print `format` with the error's code (%d) or its text (%s).
bool failed(unsigned error, const char* format);
bool failed_with_text(unsigned error, const char* format);

std::string error_text(unsigned error);

/// Copies a text that the library has handed out, and releases it.
std::string take_text(char* text);

/// The same for a list of IDs.
template <class ID>
std::vector<ID> take_list(ID* ids) {
    std::vector<ID> list;
    for (const ID* id = ids; *id != 0; ++id) list.push_back(*id);
    zvxserver_freeMemory(ids);
    return list;
}

/// These give nothing after printing `error_format` with the error's code.
std::optional<std::string> server_text(uint64_t server, VirtualServerProperty property, const char* error_format);
std::optional<std::string> channel_name(uint64_t server, uint64_t channel, const char* error_format);
std::optional<std::string> nickname(uint64_t server, uint16_t client, const char* error_format);

} // namespace sample
