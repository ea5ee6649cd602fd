/*
 * Wraps the AES instructions as libtomcrypt ciphers, with the expanded key living inside the
 * caller's `symmetric_key`. Setup constructs a `cpu_aes_key` there, lays out its pointers, and
 * either expands a raw key or copies a finished schedule; the block operations then find that
 * object again through `schedule_in`. The full descriptors share these functions, while the
 * encryption-only one stops before the decryption keys are derived. The self-test goes through the
 * same setup and block functions as other callers.
 */
#include "crypto_backend/aesni/cpu_aes.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>

namespace com::zentravox {
namespace {

// Setup builds a `cpu_aes_key` in the memory of a `symmetric_key`, so it must fit in both size and
// alignment.
static_assert(sizeof(cpu_aes_key) <= sizeof(symmetric_key) && alignof(cpu_aes_key) <= alignof(symmetric_key));

constexpr std::size_t block_size = cpu_aes_key::block_size;
constexpr int min_key_length = 16;
constexpr int max_key_length = 32;

using Block = std::array<unsigned char, block_size>;

// Gives 10, 12 and 14 rounds for 16, 24 and 32 bytes. It doesn't validate: 20 bytes also give 10,
// so the length needs its own check.
constexpr int rounds_for(int keylen) {
    return keylen / 8 * 2 + 6;
}

// Valid only after a setup has constructed the schedule in `skey`.
const cpu_aes_key& schedule_in(const symmetric_key* skey) {
    return *std::launder(reinterpret_cast<const cpu_aes_key*>(skey));
}

// The largest key needs 15 encryption keys and 14 more for decryption, since the two arrays share
// one: 29 blocks. The thirtieth block of `storage` leaves the slack for moving the start up to a
// 16-byte boundary.
void lay_out(cpu_aes_key& schedule, int keylen) {
    void* start = schedule.storage;
    std::size_t room = sizeof schedule.storage;
    schedule.number_of_rounds = rounds_for(keylen);
    schedule.key_length = keylen;
    schedule.eK =
        static_cast<std::uint8_t*>(std::align(block_size, cpu_aes_key::max_round_keys * block_size, start, room));
    schedule.dK = schedule.eK + static_cast<std::size_t>(schedule.number_of_rounds) * block_size;
}

int expand_for_encryption(const unsigned char* key, int keylen, cpu_aes_key& schedule) {
    // This must come first, because `expand` treats every length other than 16 and 24 as 32 and
    // would read that many bytes.
    if (keylen != 16 && keylen != 24 && keylen != 32) return CRYPT_INVALID_KEYSIZE;
    lay_out(schedule, keylen);
    aes_instructions::expand(key, schedule);
    return CRYPT_OK;
}

int import_schedule(const cpu_aes_key* keykey, int num_rounds, cpu_aes_key& schedule) {
    LTC_ARGCHK(num_rounds == 0 || keykey->number_of_rounds == num_rounds);
    // The pointers are computed anew, not copied: they must point into this object, whose aligned
    // start may lie at another offset than the source's.
    lay_out(schedule, keykey->key_length);
    // Both arrays go in one copy, the shared key counted once: 21 blocks for 10 rounds, 29 for 14.
    std::memcpy(schedule.eK, keykey->eK, static_cast<std::size_t>(2 * schedule.number_of_rounds + 1) * block_size);
    return CRYPT_OK;
}

/// An example of FIPS-197 Appendix C. The key is 00 01 02 and so on.
struct Test_Vector {
    int keylen;
    Block ciphertext;
};

constexpr Block test_plaintext{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
constexpr std::array test_vectors{
    Test_Vector{16, {0x69, 0xC4, 0xE0, 0xD8, 0x6A, 0x7B, 0x04, 0x30, 0xD8, 0xCD, 0xB7, 0x80, 0x70, 0xB4, 0xC5, 0x5A}},
    Test_Vector{24, {0xDD, 0xA9, 0x7C, 0xA4, 0x86, 0x4C, 0xDF, 0xE0, 0x6E, 0xAF, 0x70, 0xA0, 0xEC, 0x0D, 0x71, 0x91}},
    Test_Vector{32, {0x8E, 0xA2, 0xB7, 0xCA, 0x51, 0x67, 0x45, 0xBF, 0xEA, 0xFC, 0x49, 0x90, 0x4B, 0x49, 0x60, 0x89}},
};

// Feeds each result back in as the next input, in place, so the block must return to its start
// after as many decryptions as encryptions.
bool survives_many_round_trips(symmetric_key& skey) {
    constexpr int repetitions = 1000;
    Block block{};
    for (int i = 0; i < repetitions; ++i) cpu_aes_ecb_encrypt(block.data(), block.data(), &skey);
    for (int i = 0; i < repetitions; ++i) cpu_aes_ecb_decrypt(block.data(), block.data(), &skey);
    return block == Block{};
}

int run_test(const Test_Vector& vector) {
    std::array<unsigned char, max_key_length> key;
    // Shorter key lengths use the front of the same 32 bytes.
    std::iota(key.begin(), key.end(), 0);
    symmetric_key skey{};
    if (const int error = cpu_aes_setup(key.data(), vector.keylen, 0, &skey)) return error;

    Block encrypted, decrypted;
    cpu_aes_ecb_encrypt(test_plaintext.data(), encrypted.data(), &skey);
    cpu_aes_ecb_decrypt(vector.ciphertext.data(), decrypted.data(), &skey);
    const bool passed = encrypted == vector.ciphertext && decrypted == test_plaintext;
    return passed && survives_many_round_trips(skey) ? CRYPT_OK : CRYPT_FAIL_TESTVECTOR;
}

/// The accelerated-mode entries stay empty, so libtomcrypt's modes call the block operations.
constexpr ltc_cipher_descriptor describe(const char* name, unsigned char identifier) {
    ltc_cipher_descriptor descriptor{};
    descriptor.name = name;
    descriptor.ID = identifier;
    descriptor.min_key_length = min_key_length;
    descriptor.max_key_length = max_key_length;
    descriptor.block_length = block_size;
    descriptor.default_rounds = rounds_for(min_key_length);
    descriptor.setup = cpu_aes_setup;
    descriptor.ecb_encrypt = cpu_aes_ecb_encrypt;
    descriptor.ecb_decrypt = cpu_aes_ecb_decrypt;
    descriptor.test = cpu_aes_test;
    descriptor.done = cpu_aes_done;
    descriptor.keysize = cpu_aes_keysize;
    return descriptor;
}

// Everything else in this descriptor stays empty, so it must not be used to decrypt. Its setup
// ignores the round count and refuses `cpu_aes_import_key_length` as an invalid key size.
constexpr ltc_cipher_descriptor encryption_only_desc = [] {
    ltc_cipher_descriptor descriptor{};
    descriptor.setup = [](const unsigned char* key, int keylen, int /*num_rounds*/, symmetric_key* skey) {
        return expand_for_encryption(key, keylen, *new (skey) cpu_aes_key);
    };
    descriptor.ecb_encrypt = cpu_aes_ecb_encrypt;
    return descriptor;
}();

} // namespace

constinit const ltc_cipher_descriptor cpu_rijndael_desc = describe("rijndael", 6);
constinit const ltc_cipher_descriptor cpurijndael_desc = describe("cpurijndael", 23);

const ltc_cipher_descriptor& aes_encryptor() {
    return cpu_aes_supported() ? encryption_only_desc : rijndael_enc_desc;
}

int cpu_aes_expand_key(const unsigned char* key, int keylen, cpu_aes_key* schedule) {
    if (const int error = expand_for_encryption(key, keylen, *schedule)) return error;
    // Must follow the expansion: it reads the finished `eK`, and for 32-byte keys it overwrites
    // the surplus round key that the expansion left in the second place of `dK`.
    aes_instructions::derive_decryption_keys(*schedule);
    return CRYPT_OK;
}

int cpu_aes_setup(const unsigned char* key, int keylen, int num_rounds, symmetric_key* skey) {
    LTC_ARGCHK(key != nullptr);
    LTC_ARGCHK(skey != nullptr);
    auto* schedule = new (skey) cpu_aes_key;
    // Checked before the rounds, since this value is a marker and no byte count; `key` then points
    // to an expanded `cpu_aes_key`.
    if (keylen == cpu_aes_import_key_length) {
        return import_schedule(reinterpret_cast<const cpu_aes_key*>(key), num_rounds, *schedule);
    }
    // Zero means the usual count for the key length. A bad length can pass here, such as 20 with
    // 10 rounds, and is refused by the expansion.
    if (num_rounds != 0 && num_rounds != rounds_for(keylen)) return CRYPT_INVALID_ROUNDS;
    return cpu_aes_expand_key(key, keylen, schedule);
}

int cpu_aes_ecb_encrypt(const unsigned char* pt, unsigned char* ct, symmetric_key* skey) {
    aes_instructions::encrypt(schedule_in(skey), pt, ct);
    return CRYPT_OK;
}

int cpu_aes_ecb_decrypt(const unsigned char* ct, unsigned char* pt, symmetric_key* skey) {
    aes_instructions::decrypt(schedule_in(skey), ct, pt);
    return CRYPT_OK;
}

int cpu_aes_test() {
    for (const Test_Vector& vector : test_vectors) {
        if (const int error = run_test(vector)) return error;
    }
    return CRYPT_OK;
}

void cpu_aes_done(symmetric_key* /*skey*/) {}

int cpu_aes_keysize(int* keysize) {
    LTC_ARGCHK(keysize != nullptr);
    if (*keysize < min_key_length) return CRYPT_INVALID_KEYSIZE;
    *keysize = min_key_length;
    return CRYPT_OK;
}

} // namespace com::zentravox
