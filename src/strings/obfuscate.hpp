#pragma once

#include <cstddef>
#include <string>

namespace com::zentravox::strings::obfuscate {

/// Descrambles a stored text whose 32-byte key lies `distance` bytes before it. It ends within 256 bytes.
std::string v2(const unsigned char* data, std::size_t distance);

} // namespace com::zentravox::strings::obfuscate
