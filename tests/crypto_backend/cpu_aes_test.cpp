/*
 * Checks the AES cipher built on processor instructions against fixed vectors, against
 * libtomcrypt's software cipher and through libtomcrypt's EAX mode. The tests share one fixture,
 * which skips them where the processor lacks the instructions. Random keys and blocks go through a
 * helper that takes a cipher descriptor, so that implementations can be compared by the bytes they
 * produce. Other tests call the cpu_aes functions directly to pin in-place use, the import of an
 * expanded key and the refusal of bad arguments.
 */
#include "crypto_backend/aesni/cpu_aes.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "crypto_backend/random.hpp"
#include "support/hex.hpp"

namespace com::zentravox::test {
namespace {

using Block = std::array<std::uint8_t, 16>;

Bytes random_bytes(std::size_t count) {
    // The generator is made on the first call and then serves the later calls of this file too.
    static zentravox3::voxnative_crypto::Random random{zentravox3::voxnative_crypto::Cryptlib()};
    return random.get_bytes(count);
}

Block encrypted(const ltc_cipher_descriptor& cipher, const Bytes& key, const Bytes& block) {
    symmetric_key schedule;
    Block result{};
    // Zero rounds asks for the cipher's default count. The check is an EXPECT because gtest's
    // fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(cipher.setup(key.data(), static_cast<int>(key.size()), 0, &schedule), CRYPT_OK);
    cipher.ecb_encrypt(block.data(), result.data(), &schedule);
    return result;
}

class Cpu_Aes : public testing::Test {
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so no unsupported instruction
        // is executed.
        if (!cpu_aes_supported()) GTEST_SKIP() << "This processor has no AES instructions.";
    }
};

TEST_F(Cpu_Aes, PassesFips197InPlaceAndUnaligned) {
    EXPECT_EQ(cpu_aes_test(), CRYPT_OK);

    constexpr std::string_view plaintext = "00112233445566778899aabbccddeeff";
    const std::pair<int, std::string_view> vectors[]{
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    Bytes key(33);
    // Byte 0 is only an offset; bytes 1 to 32 become 00 to 1f, so a key of n bytes read from
    // data() + 1 is 00, 01 and so on up to n - 1.
    std::iota(key.begin() + 1, key.end(), 0);
    for (const auto& [length, ciphertext] : vectors) {
        symmetric_key schedule;
        // The round count follows from the key length: 16 gives 10, 24 gives 12 and 32 gives 14.
        ASSERT_EQ(cpu_aes_setup(key.data() + 1, length, length / 4 + 6, &schedule), CRYPT_OK);
        Bytes storage = from_hex("00" + std::string(plaintext));
        const Byte_Span block = Byte_Span(storage).subspan(1);
        cpu_aes_ecb_encrypt(block.data(), block.data(), &schedule);
        EXPECT_EQ(to_hex(block), ciphertext);
        cpu_aes_ecb_decrypt(block.data(), block.data(), &schedule);
        EXPECT_EQ(to_hex(block), plaintext);
    }
}

TEST_F(Cpu_Aes, EqualsTheSoftwareCipher) {
    for (std::size_t round = 0; round < 300; ++round) {
        // The key length cycles through 16, 24 and 32 bytes, so 300 rounds try each length 100
        // times.
        const Bytes key = random_bytes(16 + round % 3 * 8);
        const Bytes block = random_bytes(16);
        const Block expected = encrypted(rijndael_desc, key, block);
        ASSERT_EQ(encrypted(cpu_rijndael_desc, key, block), expected) << to_hex(key);
        ASSERT_EQ(encrypted(aes_encryptor(), key, block), expected) << to_hex(key);
    }
}

TEST_F(Cpu_Aes, ServesLibtomcryptsModesLikeTheSoftwareCipher) {
    const Bytes key = random_bytes(16), nonce = random_bytes(16), message = random_bytes(100);
    const auto sealed = [&](const ltc_cipher_descriptor& cipher) {
        Bytes out(message.size() + 16);
        unsigned long tag_size = 16;
        // The first 5 message bytes also serve as the associated data. The 100 message bytes make
        // six full blocks and 4 bytes over, so a partial block is covered; the tag goes right
        // behind the ciphertext.
        EXPECT_EQ(eax_encrypt_authenticate_memory(register_cipher(&cipher), key.data(), key.size(), nonce.data(),
                                                  nonce.size(), message.data(), 5, message.data(), message.size(),
                                                  out.data(), out.data() + message.size(), &tag_size),
                  CRYPT_OK);
        return out;
    };
    // The software cipher under an identifier of its own, so that it registers beside whichever "rijndael" is there.
    ltc_cipher_descriptor software = rijndael_desc;
    software.name = "software";
    software.ID = 200;
    EXPECT_EQ(sealed(cpurijndael_desc), sealed(software));
}

TEST_F(Cpu_Aes, AnImportedScheduleOutlivesItsSource) {
    for (const int length : {16, 24, 32}) {
        const Bytes key = random_bytes(static_cast<std::size_t>(length)), block = random_bytes(16);
        cpu_aes_key source;
        ASSERT_EQ(cpu_aes_expand_key(key.data(), length, &source), CRYPT_OK);
        symmetric_key copy;
        // This special length says that the pointer leads to an expanded cpu_aes_key and not to
        // raw key bytes.
        ASSERT_EQ(cpu_aes_setup(reinterpret_cast<unsigned char*>(&source), cpu_aes_import_key_length, 0, &copy),
                  CRYPT_OK);
        // With the source wiped, the results below can be right only if the copy holds the round
        // keys itself and no pointer to them.
        zeromem(&source, sizeof source);

        Block result;
        cpu_aes_ecb_encrypt(block.data(), result.data(), &copy);
        EXPECT_EQ(result, encrypted(rijndael_desc, key, block));
        cpu_aes_ecb_decrypt(result.data(), result.data(), &copy);
        EXPECT_EQ(to_bytes(result), block);
    }
}

TEST_F(Cpu_Aes, RefusesOtherKeySizesAndRoundCounts) {
    const Bytes key(40);
    symmetric_key schedule;
    for (const int length : {-16, 0, 15, 17, 31, 33}) {
        EXPECT_EQ(cpu_aes_setup(key.data(), length, 0, &schedule), CRYPT_INVALID_KEYSIZE) << length;
    }
    // Length and rounds fit the formula 20 / 4 + 6 = 11, yet no AES key has 11 rounds; the round
    // count is what gets reported.
    EXPECT_EQ(cpu_aes_setup(key.data(), 20, 11, &schedule), CRYPT_INVALID_ROUNDS);

    int size = 15;
    EXPECT_EQ(cpu_aes_keysize(&size), CRYPT_INVALID_KEYSIZE);
    // The size is passed by pointer and is written back even on success: 32 becomes 16.
    size = 32;
    EXPECT_EQ(cpu_aes_keysize(&size), CRYPT_OK);
    EXPECT_EQ(size, 16);
}

} // namespace
} // namespace com::zentravox::test
