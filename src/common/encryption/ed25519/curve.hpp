#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

/// The curve's arithmetic on encoded values, by libsodium. ℓ is the order of the base point.
namespace com::zentravox3::ed25519 {

using Scalar = std::array<std::uint8_t, 32>; ///< Little-endian.
using Point = std::array<std::uint8_t, 32>;  ///< Compressed.

/// A little-endian number of at most 64 bytes, modulo ℓ.
Scalar sc_reduce(std::span<const std::uint8_t> number);

/// (a × b + c) mod ℓ.
Scalar sc_muladd(const Scalar& a, const Scalar& b, const Scalar& c);

/// Adds ℓ, modulo 2^256.
void sc_addl(Scalar& scalar);

/// Whether the bytes encode a point of order ℓ.
bool ge_is_valid(const Point& point);

/// The base point times any 256-bit scalar.
Point ge_scalarmult_base(const Scalar& scalar);

/// A point times any 256-bit scalar, in constant time; nothing for an invalid point.
std::optional<Point> ge_scalarmult_full(const Scalar& scalar, const Point& point);

/// Nothing if either is not on the curve.
std::optional<Point> ge_add(const Point& a, const Point& b);

} // namespace com::zentravox3::ed25519
