/*
 * Checks the exceptions of the ciphers over a simulated CommonCrypto, and which Base64 texts are
 * decoded or refused. A failure is planned just before the call that should meet it, and the live
 * count at the end covers the whole cipher test.
 */
#include "crypto_backend/base64.hpp"
#include "crypto_backend/cipher/cipher.hpp"
#include "standins/common_crypto/control.hpp"
#include "support/thrown.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

using zentravox::standin::common_crypto;
using enum Cipher_Mode;

const std::array<std::uint8_t, 32> zeros{};

Cipher_Handle cipher(Cipher_Mode mode, const std::uint8_t* iv = zeros.data()) {
    return make_cipher(Cryptlib(), Cipher_Direction::encrypt, mode, true, zeros.data(), iv);
}

TEST(Common_Crypto, EveryFailureIsNamedAndLeavesNoCryptor) {
    EXPECT_THROW_TEXT(cipher(Cipher_Mode{6}), std::invalid_argument, "mode not supported");
    for (const auto mode : {cbc, ctr_little_endian}) {
        EXPECT_THROW_TEXT(cipher(mode, nullptr), std::invalid_argument, "Cannot create cryptor: IV parameter is null");
    }

    std::array<std::uint8_t, 15> out{};
    EXPECT_THROW_TEXT(cipher(ctr)->process(zeros.data(), 16, out.data(), out.size()), std::runtime_error,
                      "Error processing data(status code -4301)");
    // No data was processed, yet finalizing needs more than 15 bytes of room.
    EXPECT_THROW_TEXT(cipher(ecb)->finalize(out.data(), out.size()), std::runtime_error,
                      "Error finalizing cipher(status code -4301)");
    common_crypto().fail("CCCryptorCreateWithMode", -1);
    EXPECT_THROW_TEXT(cipher(ofb), std::runtime_error, "Cannot create cryptor(status code -1)");
    common_crypto().fail("CCCryptorUpdate", -2);
    // Making a cipher of this mode already runs CCCryptorUpdate, so the cryptor exists when the
    // failure comes and has to be released.
    EXPECT_THROW_TEXT(cipher(ctr_little_endian), std::runtime_error, "Error processing data(status code -2)");
    EXPECT_EQ(common_crypto().live_objects(), 0);
}

TEST(Common_Crypto, Base64TakesLooseEndingsAndNoStrayCharacter) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte, so the second text has five characters. Q is 16, and 16 <<
    // 2 | 16 >> 4 is 65, the letter A.
    for (const std::string& text : {"QQ=="s, "QQ==\0"s, "QQ="s, "QQ"s}) {
        EXPECT_THAT(Base64::decode(text), testing::ElementsAre('A'));
    }
    // A single left-over character yields a byte from its six bits: the slash is 63, and 63 << 2
    // is 0xFC.
    EXPECT_THAT(Base64::decode("QUJD/"), testing::ElementsAre('A', 'B', 'C', 0xFC));
    for (const char* text : {"QU JD", "Q===", "QQ==QQ=="}) {
        EXPECT_THROW_TEXT(Base64::decode(text), std::invalid_argument, "Error decoding data: Invalid character");
    }
    std::array<std::uint8_t, 2> out{};
    EXPECT_THROW_TEXT(Base64::decode("QUJD", 4, out.data(), out.size()), std::invalid_argument,
                      "Error decoding data: Output buffer too small");
}

} // namespace
} // namespace com::zentravox3::voxnative_crypto
