#include "common/encryption/key_manager.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "common/encryption/crypt.hpp"
#include "crypto_backend/der/ecc_records.hpp"
#include "support/hex.hpp"
#include "support/log_capture.hpp"
#include "support/openssl.hpp"

namespace com::zentravox::test {
namespace {

using Key_Record = zentravox3::voxnative_crypto::Key_Record<32>;

class Key_Manager : public testing::Test {
protected:
    Key_Record public_record() const {
        Key_Record record;
        record.read(*Crypt::decodeBase64(keys.getPublicKey(), Ecc_Key::max_public_key_size));
        return record;
    }

    RandomNumber generator;
    KeyManager keys{generator};
    const Byte_View message = bytes_of("a message");
};

TEST(Random_Number, NoTwoGeneratorsGiveTheSameBytes) {
    RandomNumber first;
    const auto state = first.getExportedState();
    EXPECT_NE(first.getExportedState(), state);
    EXPECT_NE(RandomNumber(state.data(), state.size()).getExportedState(),
              RandomNumber(state.data(), state.size()).getExportedState());

    const RandomNumber* own = &RandomNumberTSPWrapper::getRandomNumber();
    EXPECT_EQ(&RandomNumberTSPWrapper::getRandomNumber(), own);
    std::thread([&] { EXPECT_NE(&RandomNumberTSPWrapper::getRandomNumber(), own); }).join();
}

TEST_F(Key_Manager, SignaturesConvinceOpenssl) {
    const Key_Record record = public_record();
    const Bytes key =
        from_hex("3059301306072a8648ce3d020106082a8648ce3d03010703420004" + to_hex(record.x) + to_hex(record.y));
    EXPECT_TRUE(openssl_verifies(key, message, keys.sign(message.data(), message.size())));
    EXPECT_TRUE(openssl_verifies(key, message, keys.sign(message.data(), message.size(), generator)));
}

TEST_F(Key_Manager, ThreadsMaySignAtOnce) {
    Bytes theirs;
    std::thread other([&] { theirs = keys.sign(nullptr, 0); });
    const Bytes ours = keys.sign(nullptr, 0);
    other.join();
    EXPECT_NE(ours, theirs);
    const Ecc_Key key = Ecc_Key::from_text(keys.getPublicKey());
    EXPECT_TRUE(key.verify({}, ours));
    EXPECT_TRUE(key.verify({}, theirs));
}

TEST_F(Key_Manager, AProofFitsOneKeyAndOneMessage) {
    const Ecc_Key key = Ecc_Key::from_text(keys.getPublicKey());
    const Bytes signature = keys.sign(message.data(), message.size());
    EXPECT_TRUE(key.verify(message, signature));
    EXPECT_FALSE(key.verify(bytes_of("another"), signature));
    EXPECT_FALSE(generator.makeEccKey().verify(message, signature));
    EXPECT_FALSE(Ecc_Key().verify(message, signature));
    for (const char* forged : {"", "30", "3000", "3006020100020100", "3006020101028100", "30060201ff0201ff"}) {
        EXPECT_FALSE(key.verify(message, from_hex(forged))) << forged;
    }
}

TEST_F(Key_Manager, AReloadedPairSharesTheSameSecret) {
    Error error;
    const KeyManager reloaded(keys.getKeyPair(), error);
    ASSERT_EQ(error, Error::ok);
    EXPECT_EQ(reloaded.getPublicKey(), keys.getPublicKey());

    const KeyManager peer(generator);
    std::array<std::uint8_t, 64> ours{}, theirs{};
    unsigned long size = ours.size();
    EXPECT_EQ(reloaded.getSharedSecret(peer.getPublicKey(), ours.data(), size), Error::ok);
    EXPECT_EQ(size, 32U);
    EXPECT_EQ(peer.getSharedSecret(keys.getPublicKey(), theirs.data(), size), Error::ok);
    EXPECT_EQ(ours, theirs);
    size = 31;
    EXPECT_EQ(peer.getSharedSecret(keys.getPublicKey(), theirs.data(), size), Error::invalid_parameter);
}

TEST_F(Key_Manager, APublicKeyLoadsButCannotSign) {
    const Log_Capture log;
    Error error;
    KeyManager public_only(keys.getPublicKey(), error);
    EXPECT_EQ(error, Error::ok);
    EXPECT_TRUE(public_only.sign(message.data(), message.size()).empty());
    EXPECT_TRUE(log.contains("sign hash failed with error: "));
}

TEST_F(Key_Manager, RefusesWhatIsNoKey) {
    Key_Record off_curve = public_record();
    off_curve.y.back() ^= 1;
    Key_Record no_such_curve = public_record();
    no_such_curve.key_size = 0x80000000;
    const std::string texts[]{
        "",
        "****",
        "AAAA",
        keys.getKeyPair().substr(0, 80),
        keys.getKeyPair() + std::string(390, ' '),
        Crypt::encodeBase64(der_encode(off_curve)),
        Crypt::encodeBase64(der_encode(no_such_curve)),
        // A key size without its leading zero, after which libtomcrypt would read a number of eight megabytes.
        Crypt::encodeBase64(from_hex("3007030207000201800002837fffff")),
    };
    for (const std::string& text : texts) {
        Error error;
        const KeyManager loaded(text, error);
        EXPECT_EQ(error, Error::invalid_parameter) << text;
        std::uint8_t secret[32];
        unsigned long size = sizeof secret;
        EXPECT_EQ(keys.getSharedSecret(text, secret, size), Error::invalid_parameter) << text;
    }
}

TEST_F(Key_Manager, AKeyHasOneNormalText) {
    Bytes long_form = der_encode(public_record());
    long_form.insert(long_form.begin() + 1, 0x81);
    EXPECT_EQ(Crypt::normalizePublicKey(Crypt::encodeBase64(long_form)), keys.getPublicKey());
    EXPECT_EQ(Crypt::normalizePublicKey(keys.getKeyPair()), keys.getPublicKey());
    EXPECT_EQ(Crypt::normalizePublicKey("no key"), "no key");
    EXPECT_EQ(Crypt::normalizePublicKey(""), "");
}

} // namespace
} // namespace com::zentravox::test
