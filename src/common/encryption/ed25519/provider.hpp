#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "common/encryption/ed25519/ed25519.hpp"

/// What `initialize` handed to the layer.
namespace com::zentravox3::ed25519::internal {

/// Runs the installed seed routine.
ErrorCode draw_seed(Seed_t& seed);

/// SHA-512 of the pieces, joined.
std::array<std::uint8_t, 64> sha512(std::initializer_list<std::span<const std::uint8_t>> pieces);

} // namespace com::zentravox3::ed25519::internal
