#pragma once

#include <cstdint>
#include <string>

// The virtual server that the samples run.

namespace sample {

inline constexpr int default_port = 9987;
inline constexpr int default_slots = 8;
inline constexpr int best_codec_quality = 10;

/// The value of ZVX_SAMPLE_PASSWORD, or "quokka".
const char* server_password();

/// The key pair that a server on this port had before, or an empty one. Says which it is.
std::string choose_identity(int port);

/// Creates a server on all addresses, and saves its key pair if that is new. Gives 0 on failure.
uint64_t create_server(const std::string& name, int port, int slots, const std::string& key_pair);

/// Sets the welcome message, the password, and the codec quality of all channels.
/// @param welcome_error  What to print, with the code, if the first of these fails.
bool configure_server(uint64_t server, const char* welcome_error = "Error setting server welcomemessage: %d\n");

/// Creates the one server of a sample that has no menu. Gives 0 on failure.
uint64_t create_test_server();

/// Waits for a key, and stops the server.
bool serve_until_return(uint64_t server);

/// The whole work of such a sample: prints the version, then creates and configures the server and serves.
bool run_test_server();

} // namespace sample
