#pragma once

#include <optional>
#include <string>

#include <zentravox/server.h>

// Callbacks that several samples have in common.

namespace sample {

/// A table that prints a line when a client leaves or moves, and when a channel is created, edited or deleted.
ServerLibFunctions printing_callbacks();

/// Adds lines for the start and the end of talking. They appear only if `onVoiceDataEvent` is set too.
void print_talking(ServerLibFunctions& callbacks);

/// Prints who has joined, and gives the nickname.
std::optional<std::string> print_arrival(uint64_t server, uint16_t client, uint64_t channel);

/// For `onUserLoggingMessageEvent`.
void exit_if_critical(const char* message, int level, const char* channel, uint64_t server, const char* time,
                      const char* line);

} // namespace sample
