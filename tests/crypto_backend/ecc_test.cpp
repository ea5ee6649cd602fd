/*
 * Checks signatures, shared values and key wrapping on two curves, along with the encoded forms of
 * keys and signatures. A typed fixture gives each test two fresh key pairs and a hashed message,
 * and lets OpenSSL confirm the signatures independently. Further tests, for p256 alone, pass keys
 * and signatures to and from libtomcrypt, unwrap a key that libtomcrypt wrapped, and pin the
 * errors for malformed, empty and off-curve input.
 */
#include "crypto_backend/ecc/ecc.hpp"

#include <gtest/gtest.h>

#include "common/encryption/key_manager.hpp"
#include "common/encryption/prng_state.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "crypto_backend/base64.hpp"
#include "crypto_backend/sha.hpp"
#include "support/hex.hpp"
#include "support/openssl.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::test {
namespace {

using namespace zentravox3::voxnative_crypto;

const Object_Identifier sha1_identifier{1, 3, 14, 3, 2, 26};
const Object_Identifier sha256_identifier{2, 16, 840, 1, 101, 3, 4, 2, 1};

template <typename Curve>
class Nist_Curve : public testing::Test {
protected:
    // Builds the SubjectPublicKeyInfo that OpenSSL reads: a fixed header for the curve, ending in
    // 04 for an uncompressed point, then x and y. The lengths in the header are constants, so both
    // coordinates must have full width, 32 bytes for p256 and 48 for p384.
    Bytes public_key_info() const {
        const std::string head = std::is_same_v<Curve, p256> ? "3059301306072a8648ce3d020106082a8648ce3d03010703420004"
                                                             : "3076301006072a8648ce3d020106052b8104002203620004";
        return from_hex(head + to_hex(Curve::public_x(own.public_key)) + to_hex(Curve::public_y(own.public_key)));
    }

    // Members are initialized in the order of declaration. The key pairs and the hash use
    // cryptlib, and the hash uses message, so both must stay above their users.
    const Cryptlib cryptlib;
    const typename Curve::Key_Pair own = Curve::generate_key_pair(cryptlib);
    const typename Curve::Key_Pair other = Curve::generate_key_pair(cryptlib);
    const Byte_View message = bytes_of("a message");
    const Sha<256>::Digest hash = Sha<256>::hash(cryptlib, message);
};

using Curves = testing::Types<p256, p384>;
// The empty last argument fills the macro's variadic part, which some compilers warn about when it
// is left out.
TYPED_TEST_SUITE(Nist_Curve, Curves, );

TYPED_TEST(Nist_Curve, SignaturesConvinceOpensslAndOnlyTheRightKey) {
    using Curve = TypeParam;
    const Bytes signature = Curve::sign(this->own.private_key, this->hash);
    EXPECT_TRUE(openssl_verifies(this->public_key_info(), this->message, signature));
    EXPECT_FALSE(openssl_verifies(this->public_key_info(), bytes_of("another"), signature));
    // Each signature draws a new random number, so signing the same hash twice gives different
    // bytes.
    EXPECT_NE(Curve::sign(this->own.private_key, this->hash), signature);

    EXPECT_TRUE(Curve::verify(this->own.public_key, signature, this->hash));
    EXPECT_FALSE(Curve::verify(this->other.public_key, signature, this->hash));
    // Braces give a digest of zeros, which does not match the signed hash.
    EXPECT_FALSE(Curve::verify(this->own.public_key, signature, {}));
    // Here r and s are both zero, while ECDSA allows only values from 1 up. The encoding is well
    // formed, so the answer is false and not an exception.
    EXPECT_FALSE(Curve::verify(this->own.public_key, Curve::encode_signature({}, {}), this->hash));

    // Decoding and encoding again must restore the very same bytes, so no leading zeros or padding
    // may be lost or added.
    const auto [r, s] = Curve::decode_signature(signature);
    EXPECT_EQ(Curve::encode_signature(r, s), signature);
}

TYPED_TEST(Nist_Curve, ImportedKeysAgreeOnTheSharedValue) {
    using Curve = TypeParam;
    // Both inputs make the trip through export and import before use. Each side then combines its
    // own private key with the other's public key, and the two results must agree.
    const auto pair =
        Curve::import_key_pair(this->cryptlib, Curve::export_key_pair(this->own.public_key, this->own.private_key));
    const auto peer = Curve::import_public_key(this->cryptlib, Curve::export_public_key(this->other.public_key));
    EXPECT_EQ(Curve::ecdh_shared(pair.private_key, peer), Curve::ecdh_shared(this->other.private_key, pair.public_key));
}

TYPED_TEST(Nist_Curve, OnlyTheRecipientUnwrapsAKey) {
    using Curve = TypeParam;
    // 32 bytes is the whole length of a SHA-256 digest and thus the longest key that this hash can
    // wrap.
    const Bytes secret(32, 0x5A);
    const Bytes wrapped = Curve::encrypt_key(this->cryptlib, this->own.public_key, sha256_identifier, secret);
    EXPECT_EQ(Curve::decrypt_key(this->cryptlib, this->own.private_key, wrapped), secret);
    // Unwrapping with the wrong key does not throw; it returns other bytes. A caller cannot tell
    // from this call alone that the key was wrong.
    EXPECT_NE(Curve::decrypt_key(this->cryptlib, this->other.private_key, wrapped), secret);
}

using P256 = Nist_Curve<p256>;

TEST_F(P256, KeysAndSignaturesPassToAndFromLibtomcrypt) {
    Error error;
    KeyManager ours(Base64::encode(p256::export_key_pair(own.public_key, own.private_key)), error);
    ASSERT_EQ(error, Error::ok);
    EXPECT_EQ(ours.getPublicKey(), Base64::encode(p256::export_public_key(own.public_key)));
    // KeyManager::sign takes the message itself while p256::verify takes a digest, so this passes
    // only if KeyManager hashes with SHA-256.
    EXPECT_TRUE(p256::verify(own.public_key, ours.sign(message.data(), message.size()), hash));

    // Now the other way round: a key pair made by KeyManager is imported here, and a signature
    // made with it must satisfy Ecc_Key.
    const KeyManager theirs(RandomNumberTSPWrapper::getRandomNumber());
    const auto imported = p256::import_key_pair(cryptlib, Base64::decode(theirs.getKeyPair()));
    EXPECT_TRUE(Ecc_Key::from_text(theirs.getPublicKey()).verify(message, p256::sign(imported.private_key, hash)));

    p256::Number shared{};
    unsigned long size = shared.size();
    ASSERT_EQ(theirs.getSharedSecret(ours.getPublicKey(), shared.data(), size), Error::ok);
    // Each side used its own private key and the other's public key, and both must arrive at the
    // same bytes.
    EXPECT_EQ(p256::ecdh_shared(own.private_key, imported.public_key), shared);
}

TEST_F(P256, UnwrapsWhatLibtomcryptWrapped) {
    const Tomcrypt_Indices& indices = initialize_tomcrypt();
    const Bytes exported = p256::export_public_key(own.public_key);
    ecc_key recipient;
    ASSERT_EQ(ecc_import(exported.data(), exported.size(), &recipient), CRYPT_OK);
    // This is spare capacity. The size goes in as the room available and comes back as the length
    // written, to which the buffer is cut before it is unwrapped.
    Bytes wrapped(256);
    unsigned long size = wrapped.size();
    // A failed ASSERT would return before ecc_free, so this check is an EXPECT. The RandomNumber
    // temporary lives until the end of the full expression and so outlasts the call.
    EXPECT_EQ(ecc_encrypt_key(message.data(), message.size(), wrapped.data(), &size, &RandomNumber().state(),
                              indices.yarrow, indices.sha256, &recipient),
              CRYPT_OK);
    ecc_free(&recipient);
    wrapped.resize(size);
    EXPECT_EQ(p256::decrypt_key(cryptlib, own.private_key, wrapped), to_bytes(message));
}

TEST_F(P256, ImportTellsWhatIsWrongWithAKey) {
    Bytes public_key = p256::export_public_key(own.public_key);
    const Bytes pair = p256::export_key_pair(own.public_key, own.private_key);
    EXPECT_THROW_TEXT(p256::import_key_pair(cryptlib, public_key), std::runtime_error,
                      "key is a public_key, not a keypair");
    EXPECT_THROW_TEXT(p256::import_public_key(cryptlib, pair), std::runtime_error,
                      "key is a keypair, not a public key");
    // p256 coordinates fit into the wider numbers of p384, so it takes the recorded key size to
    // tell them apart. In the opposite case below, the numbers are already too large to be read.
    EXPECT_THROW_TEXT(p384::import_public_key(cryptlib, public_key), std::runtime_error, "invalid key_size");
    EXPECT_THROW_TEXT(
        p256::import_public_key(cryptlib, p384::export_public_key(p384::generate_key_pair(cryptlib).public_key)),
        std::runtime_error, "invalid formated DER: number is to large to fit into a 256bit unsigned integer");
    // The record claims to be a key pair but is given nothing beyond the flag and the size.
    EXPECT_THROW_TEXT(p256::import_key_pair(cryptlib, der_encode(Key_Record<32>{.is_key_pair = true, .key_size = 32})),
                      std::runtime_error, "invalid formated DER: invalid SEQUENCE length");
    // One byte after a complete key is an error too. This changes public_key, so it has to come
    // after the checks that need it intact.
    public_key.push_back(0x02);
    EXPECT_THROW_TEXT(p256::import_public_key(cryptlib, public_key), std::logic_error, "malformed data");
}

TEST_F(P256, RefusesEmptyKeysAndPointsOffTheCurve) {
    Bytes signature = p256::sign(own.private_key, hash);
    EXPECT_THROW_TEXT(p256::sign(nullptr, hash), std::invalid_argument, "empty private key");
    EXPECT_THROW_TEXT(p256::verify(nullptr, signature, hash), std::invalid_argument, "empty public key");
    // With both keys missing, the private key is the one reported.
    EXPECT_THROW_TEXT(p256::ecdh_shared(nullptr, nullptr), std::invalid_argument, "empty private key");
    EXPECT_THROW_TEXT(p256::encrypt_key(cryptlib, nullptr, sha256_identifier, hash), std::invalid_argument,
                      "empty public key");

    // The point (1, 1) does not satisfy the curve equation. make_public_key still accepts it; the
    // refusal comes when the key is used.
    const auto off_curve = p256::make_public_key(cryptlib, {1}, {1});
    EXPECT_THROW(p256::ecdh_shared(own.private_key, off_curve), std::runtime_error);
    EXPECT_THROW(p256::verify(off_curve, signature, hash), std::runtime_error);

    // A trailing byte raises an exception, whereas a well-formed signature that does not match
    // gives false.
    signature.push_back(0);
    EXPECT_THROW_TEXT(p256::verify(own.public_key, signature, hash), std::logic_error, "malformed data");
}

TEST_F(P256, AWrappedKeyIsNeitherEmptyNorLongerThanItsDigest) {
    const auto wrap = [&](const Object_Identifier& identifier, std::size_t size) {
        return p256::encrypt_key(cryptlib, own.public_key, identifier, Bytes(size));
    };
    EXPECT_THROW_TEXT(wrap(sha1_identifier, 32), std::invalid_argument, "hash size(20) smaller then key size(32).");
    EXPECT_THROW_TEXT(wrap({1, 2}, 1), std::invalid_argument, "unknown oid");
    // Wrapping an empty key succeeds. The refusal comes on unwrapping, because the reader takes no
    // empty OCTET STRING.
    EXPECT_THROW_TEXT(p256::decrypt_key(cryptlib, own.private_key, wrap(sha1_identifier, 0)), std::runtime_error,
                      "invalid formated DER: OCTET STRING has length of 0");

    // encrypt_key would refuse this size, so the record is built by hand: 21 bytes is one more
    // than a SHA-1 digest holds.
    const Encrypted_Key_Record too_long{sha1_identifier, p256::export_public_key(other.public_key), Bytes(21)};
    EXPECT_THROW_TEXT(p256::decrypt_key(cryptlib, own.private_key, der_encode(too_long)), std::invalid_argument,
                      "data does not contain a valid encrypted key");
}

} // namespace
} // namespace com::zentravox::test
