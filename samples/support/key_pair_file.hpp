#pragma once

#include <cstdint>
#include <string>

// A server keeps its identity between runs in "keypair_<port>.txt" in the working directory.

namespace sample {

/// Empty if there is none.
std::string read_key_pair(int port);

/// Writes a running server's, for the owner's eyes only: it holds the private key.
bool save_key_pair(uint64_t server, int port);

} // namespace sample
