#include "common/encryption/ed25519/curve.hpp"

#include <sodium.h>

#include <algorithm>

namespace com::zentravox3::ed25519 {
namespace {

constexpr Scalar group_order{0xED, 0xD3, 0xF5, 0x5C, 0x1A, 0x63, 0x12, 0x58, 0xD6, 0x9C, 0xF7,
                             0xA2, 0xDE, 0xF9, 0xDE, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
constexpr Point neutral_point{1};

} // namespace

Scalar sc_reduce(std::span<const std::uint8_t> number) {
    std::array<std::uint8_t, crypto_core_ed25519_NONREDUCEDSCALARBYTES> wide{};
    std::ranges::copy(number, wide.begin());
    Scalar reduced;
    crypto_core_ed25519_scalar_reduce(reduced.data(), wide.data());
    return reduced;
}

Scalar sc_muladd(const Scalar& a, const Scalar& b, const Scalar& c) {
    Scalar product, sum;
    crypto_core_ed25519_scalar_mul(product.data(), sc_reduce(a).data(), sc_reduce(b).data());
    crypto_core_ed25519_scalar_add(sum.data(), product.data(), sc_reduce(c).data());
    return sum;
}

void sc_addl(Scalar& scalar) {
    sodium_add(scalar.data(), group_order.data(), scalar.size());
}

bool ge_is_valid(const Point& point) {
    return crypto_core_ed25519_is_valid_point(point.data()) == 1;
}

// libsodium ignores bit 255 of a scalar, so both multiplications reduce it first; and it reports a product that is
// the neutral point as a failure.

Point ge_scalarmult_base(const Scalar& scalar) {
    Point product;
    if (crypto_scalarmult_ed25519_base_noclamp(product.data(), sc_reduce(scalar).data()) != 0) return neutral_point;
    return product;
}

std::optional<Point> ge_scalarmult_full(const Scalar& scalar, const Point& point) {
    Point product;
    if (crypto_scalarmult_ed25519_noclamp(product.data(), sc_reduce(scalar).data(), point.data()) == 0) return product;
    if (ge_is_valid(point)) return neutral_point;
    return std::nullopt;
}

std::optional<Point> ge_add(const Point& a, const Point& b) {
    Point sum;
    if (crypto_core_ed25519_add(sum.data(), a.data(), b.data()) != 0) return std::nullopt;
    return sum;
}

} // namespace com::zentravox3::ed25519
