#include "common/encryption/ed25519/ed25519.hpp"

#include <gtest/gtest.h>

#include "common/encryption/certificates/ed25519_keys.hpp"
#include "common/encryption/ed25519/curve.hpp"
#include "crypto_backend/c25519.hpp"
#include "support/hex.hpp"
#include "support/openssl.hpp"
#include "support/paths.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::test {
namespace {

using namespace zentravox3::ed25519;

struct Key_Pair {
    explicit Key_Pair(const Seed_t& seed) { create_keypair(public_key, private_key, seed); }

    Public_Key_t public_key;
    Private_Key_t private_key;
};

/// No point at all, the neutral point, one of order 4, and a good key plus that one.
std::vector<Public_Key_t> invalid_keys() {
    return {{{2}}, {{1}}, {}, {*ge_add(Key_Pair({}).public_key, Point{})}};
}

class Ed25519 : public testing::Test {
protected:
    Ed25519() { initialize({}); }
    ~Ed25519() override { finalize(); }

    const Key_Pair alice{{{1}}};
    const Key_Pair bob{{{2}}};
    const Byte_View message = bytes_of("a message");
};

TEST_F(Ed25519, PassesRfc8032) {
    struct Vector {
        std::string_view seed, public_key, message, signature;
    };
    const Vector vectors[]{
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
         "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
         "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    };
    for (const Vector& vector : vectors) {
        const Public_Key_t key = Key_Pair(array_from_hex<Seed_t>(vector.seed)).public_key;
        EXPECT_EQ(to_hex(key), vector.public_key);
        const Bytes text = from_hex(vector.message);
        auto signature = array_from_hex<Signature_t>(vector.signature);
        EXPECT_EQ(verify(signature, text.data(), text.size(), key), OK);
        EXPECT_EQ(verify(signature, message.data(), message.size(), key), SIGNATURE_INVALID);
        signature.back() |= 0x20;
        EXPECT_EQ(verify(signature, text.data(), text.size(), key), SIGNATURE_INVALID);
    }
}

TEST_F(Ed25519, SignaturesConvinceOpenssl) {
    Signature_t signature;
    sign(signature, message.data(), message.size(), alice.public_key, alice.private_key);
    const Bytes key = from_hex("302a300506032b6570032100" + to_hex(alice.public_key));
    EXPECT_TRUE(openssl_verifies(key, message, signature));
    EXPECT_FALSE(openssl_verifies(key, bytes_of("another"), signature));
}

TEST_F(Ed25519, BothSidesShareTheHashOfOnePoint) {
    constexpr const char* script = R"(
import hashlib, sys, nacl.bindings
print(hashlib.sha512(nacl.bindings.crypto_scalarmult_ed25519(*map(bytes.fromhex, sys.argv[1:]))).hexdigest(), end="")
)";
    Shared_Secret_t secret;
    ASSERT_EQ(calc_shared_secret(secret, alice.public_key, bob.private_key), OK);
    EXPECT_EQ(to_hex(secret), run({python(), "-c", script, to_hex(alice.private_key), to_hex(bob.public_key)}).output);
}

TEST_F(Ed25519, OnlyPointsOfPrimeOrderAreKeys) {
    for (const Public_Key_t& bad : invalid_keys()) {
        SCOPED_TRACE(to_hex(bad));
        Shared_Secret_t secret;
        EXPECT_EQ(calc_shared_secret(secret, bad, alice.private_key), INVALID_KEY);
        EXPECT_EQ(verify({1}, nullptr, 0, bad), SIGNATURE_INVALID);

        Public_Key_t holder;
        EXPECT_EQ(calc_public_key_from_implicit_cert(holder, {bad}, nullptr, 0, alice.public_key), INVALID_KEY);
        EXPECT_EQ(calc_public_key_from_implicit_cert(holder, {alice.public_key}, nullptr, 0, bad), INVALID_KEY);

        Implicit_Cert_t cert;
        PK_Reconstruction_Data_t reconstruction;
        Seed_t seed{};
        EXPECT_EQ(create_implicit_cert(cert, reconstruction, bad, nullptr, 0, alice.private_key, seed), INVALID_KEY);
        EXPECT_EQ(seed, Seed_t{});
    }
}

TEST_F(Ed25519, MultiplicationUsesAllBitsOfAScalar) {
    Scalar high{7};
    while (high.back() < 0x80) sc_addl(high);
    EXPECT_EQ(ge_scalarmult_full(high, bob.public_key), ge_scalarmult_full({7}, bob.public_key));
    EXPECT_EQ(ge_scalarmult_base(high), ge_scalarmult_base({7}));
    EXPECT_EQ(ge_scalarmult_full({}, bob.public_key), Point{1});
}

TEST_F(Ed25519, HalfOfAllImplicitCertificatesYieldAKeyThatEverybodyDerives) {
    int usable = 0;
    for (std::uint8_t i = 0; i < 100; ++i) {
        Seed_t seed{{0, i}};
        Implicit_Cert_t cert;
        PK_Reconstruction_Data_t reconstruction;
        ASSERT_EQ(create_implicit_cert(cert, reconstruction, bob.public_key, message.data(), message.size(),
                                       alice.private_key, seed),
                  OK);
        Private_Key_t private_key;
        Public_Key_t holders, everybodys;
        const auto error = calc_private_key_from_implicit_cert(private_key, holders, cert, reconstruction,
                                                               bob.private_key, message.data(), message.size(), {});
        if (error == UNABLE_TO_CREATE_VALID_KEY) continue;
        ++usable;
        EXPECT_EQ(voxnative_crypto::c25519::clamped(private_key), private_key);
        calc_public_key_from_implicit_cert(everybodys, cert, message.data(), message.size(), alice.public_key);
        EXPECT_EQ(everybodys, holders);
        calc_public_key_from_implicit_cert(everybodys, cert, message.data(), message.size() - 1, alice.public_key);
        EXPECT_NE(everybodys, holders);
    }
    EXPECT_NEAR(usable, 50, 15);
}

TEST_F(Ed25519, AFailingSeedRoutineIsReported) {
    initialize({}, [](Seed_t&) { return RNG_FAIL; });
    zentravox3::certificates::Public_Key public_key;
    zentravox3::certificates::Private_Key private_key;
    EXPECT_THROW_TEXT(zentravox3::certificates::Ed25519::create_keypair(public_key, private_key), std::runtime_error,
                      "RNG_FAIL");
    EXPECT_FALSE(public_key.is_assigned());
    finalize();
}

} // namespace
} // namespace com::zentravox::test
