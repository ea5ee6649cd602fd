#pragma once

#include <bit>
#include <cstdint>

namespace com::zentravox {

static_assert(std::endian::native == std::endian::little, "the helpers below reverse unconditionally");

/// Network to host order: the eight bytes reversed.
constexpr std::uint64_t ntoh_uint64(std::uint64_t value) {
    return __builtin_bswap64(value);
}

/// Host to network order: the eight bytes reversed.
constexpr std::uint64_t hton_uint64(std::uint64_t value) {
    return ntoh_uint64(value);
}

} // namespace com::zentravox
