/*
 * Checks X25519 keys against the published vectors of RFC 7748 and through their Base64 text form.
 * The vectors cover a single multiplication and a whole agreement, and the remaining tests use
 * random keys, whose properties are checked instead of their values.
 */
#include "crypto_backend/c25519.hpp"

#include <gtest/gtest.h>

#include "crypto_backend/base64.hpp"
#include "support/hex.hpp"

namespace com::zentravox::test {
namespace {

namespace c25519 = voxnative_crypto::c25519;
using c25519::C25519_Private_Key;
using c25519::C25519_Public_Key;

constexpr auto value = array_from_hex<c25519::Bytes>;

TEST(X25519, MultipliesAsInRfc7748) {
    // The RFC prints this scalar before clamping, so the bits are fixed first.
    const C25519_Private_Key scalar(
        c25519::clamped(value("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4")));
    const auto point = value("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c");
    EXPECT_EQ(to_hex(scalar.scalar_multiplication_with(point)),
              "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
}

TEST(X25519, AgreesAsInRfc7748) {
    const C25519_Private_Key alice(value("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb"));
    const C25519_Private_Key bob(value("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6"));
    EXPECT_EQ(to_hex(alice.public_key().bytes()), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    // Bob's private key with Alice's public key gives the shared value that the RFC lists for both
    // sides.
    EXPECT_EQ(to_hex(bob.scalar_multiplication_with(alice.public_key())),
              "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
}

TEST(X25519, RandomKeysAreClampedAndSurviveTheirText) {
    const auto key = C25519_Private_Key::random();
    EXPECT_NE(key.serialized(), C25519_Private_Key::random().serialized());
    const Bytes scalar = zentravox3::voxnative_crypto::Base64::decode(key.serialized());
    // An assertion, because front and back must not be called on an empty buffer.
    ASSERT_EQ(scalar.size(), 32U);
    // Clamping clears the three lowest bits of the first byte, which makes the scalar a multiple
    // of 8. In the last byte it clears the top bit and sets the one below, so the shift by 6
    // leaves 1.
    EXPECT_EQ(scalar.front() % 8, 0);
    EXPECT_EQ(scalar.back() >> 6, 1);

    const auto public_key = C25519_Private_Key::from_serialized(key.serialized()).public_key();
    // Both the private and the public key go through their text on the left side, so a loss in
    // either would show.
    EXPECT_EQ(C25519_Public_Key::from_serialized(public_key.serialized()).bytes(), key.public_key().bytes());
}

TEST(X25519, AKeyOfTheWrongLengthIsZeroAndSoIsItsSharedValue) {
    // Valid Base64 of 31 bytes, one too few for a key. This does not throw: the key becomes all
    // zero, and so does what is computed with it. Only text that is not Base64 at all raises an
    // exception.
    const auto key = C25519_Public_Key::from_serialized(zentravox3::voxnative_crypto::Base64::encode(Bytes(31, 7)));
    EXPECT_EQ(key.bytes(), c25519::Bytes{});
    EXPECT_EQ(C25519_Private_Key::random().scalar_multiplication_with(key), c25519::Bytes{});
    EXPECT_ANY_THROW(C25519_Public_Key::from_serialized("****"));
}

} // namespace
} // namespace com::zentravox::test
