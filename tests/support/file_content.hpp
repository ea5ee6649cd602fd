#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace com::zentravox::test {

/// Bytes in which a piece that is lost, doubled or misplaced shows. Shorter contents are beginnings of longer ones.
inline std::string file_content(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 1;
    for (char *byte = bytes.data(), *end = byte + size; byte != end; ++byte) {
        state = state * 6364136223846793005 + 1442695040888963407;
        *byte = static_cast<char>(state >> 56);
    }
    return bytes;
}

} // namespace com::zentravox::test
