/*
 * Checks the C-style crypto functions against fixed vectors, Python's hashlib and the openssl
 * program. Functions that fill a buffer are called through output_of, and bind_front or a lambda
 * puts their other arguments in place. The fixture calls tc_register before each test, so that
 * call must succeed again when the tests share a process. Later tests turn to failures: short
 * buffers, broken keys, null handles and streams that stop with an error.
 */
#include "server/extras/crypto/tomcrypt_api.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "base/c_handle.hpp"
#include "server/extras/crypto/aes_gcm.hpp"
#include "server/extras/python.hpp"
#include "strings/concat.hpp"
#include "support/hex.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

using test::ask_python;
using test::from_hex;
using test::to_hex;

/// What a function writes through its pair of buffer and length.
Bytes output_of(auto function, unsigned long room = 512) {
    Bytes out(room);
    EXPECT_EQ(function(out.data(), &room), CRYPT_OK);
    // The call has replaced the room with the length that it wrote, so this cuts off the unused
    // tail.
    out.resize(room);
    return out;
}

Bytes output_of(auto function, Byte_View in) {
    // Binding the pointer and the size first fits functions that take their input before their
    // output.
    return output_of(std::bind_front(function, in.data(), in.size()));
}

struct Tomcrypt_Api : testing::Test {
    Tomcrypt_Api() { EXPECT_EQ(tc_register(), CRYPT_OK); }
};

TEST_F(Tomcrypt_Api, GcmMeetsNistVectors) {
    struct Vector {
        std::string key, iv, additional, plaintext, ciphertext, tag;
    };
    const std::string zeros(32, '0');
    // The lengths are in hex digits: zeros.substr(8) has 24 and makes a 12-byte IV, and zeros
    // twice makes a 32-byte key.
    const Vector vectors[]{
        {zeros, zeros.substr(8), "", "", "", "58e2fccefa7e3061367f1d57a4e7455a"},
        {zeros + zeros, zeros.substr(8), "", zeros, "cea7403d4d606b6e074ec5d3baf39d18",
         "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", "feedfacedeadbeeffeedfacedeadbeefabaddad2",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
         "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
         "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
         "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091",
         "5bc94fbc3221a5db94fae95ae7121a47"},
    };
    for (const Vector& v : vectors) {
        for (const bool encrypt : {true, false}) {
            // A tag of 20 bytes is requested, but 16 come back, the most that GCM gives. The
            // expected tag is not passed in for decryption either, so comparing it is left to the
            // caller.
            const auto result = aes_gcm_crypt(from_hex(v.key), from_hex(v.iv), from_hex(v.additional),
                                              from_hex(encrypt ? v.plaintext : v.ciphertext), encrypt, 20);
            EXPECT_EQ(to_hex(result.data), encrypt ? v.ciphertext : v.plaintext);
            EXPECT_EQ(to_hex(result.tag), v.tag);
        }
    }
    // AES takes keys of 16, 24 or 32 bytes, and GCM needs an IV. A refusal leaves both parts
    // empty, where a success would give 5 bytes of data and 16 of tag.
    for (const auto& [key, iv] : {std::pair(20, 12), std::pair(0, 12), std::pair(16, 0)}) {
        const auto refused = aes_gcm_crypt(Bytes(key), Bytes(iv), {}, Bytes(5), true, 16);
        EXPECT_EQ(refused.data.size() + refused.tag.size(), 0u);
    }
}

TEST_F(Tomcrypt_Api, HashesAndKeyDerivationAgreeWithHashlib) {
    const Byte_View text = bytes_of("password");
    // The salt is the first four bytes of the password. The 70 bytes asked for below exceed the 64
    // that one round of SHA-512 output gives, so a second block has to be derived and cut to six
    // bytes.
    const auto derive = std::bind_front(tc_pbkdf2_sha512, text.data(), text.size(), text.data(), 4, 100);
    const std::string ours = to_hex(output_of(tc_sha256_memory, text)) + ' ' +
                             to_hex(output_of(tc_sha512_memory, Byte_View{})) + ' ' + to_hex(output_of(derive, 70ul));
    EXPECT_EQ(ours, ask_python("from hashlib import *; print(sha256(b'password').hexdigest(), sha512().hexdigest(),"
                               "pbkdf2_hmac('sha512', b'password', b'pass', 100, 70).hex())"));

    EXPECT_EQ(text_of(output_of(tc_base64_encode, text)), "cGFzc3dvcmQ=");
    EXPECT_EQ(text_of(output_of(tc_base64_decode, bytes_of("cGFzc3dvcmQ="))), "password");
}

TEST_F(Tomcrypt_Api, AnEmptyPasswordOrSaltDerivesTheKeyThatHashlibDerives) {
    struct Case {
        std::string password, salt;
        int iterations;
        unsigned long length;
    };
    // The lengths fall below, on and past the 64-byte blocks; 129 needs a third block for its last
    // byte.
    const Case cases[]{
        {"", "salt", 1, 64}, {"", "NaCl", 2, 100}, {"", "", 1000, 32}, {"", "s", 3, 129}, {"password", "", 5, 64}};
    std::string ours, script = "from hashlib import pbkdf2_hmac\n";
    for (const Case& c : cases) {
        const auto derive = std::bind_front(tc_pbkdf2_sha512, bytes_of(c.password).data(), c.password.size(),
                                            bytes_of(c.salt).data(), c.salt.size(), c.iterations);
        ours += to_hex(output_of(derive, c.length)) + '\n';
        // The texts are pasted between Python quotes, so a case must not contain a quote or a
        // backslash.
        script += concat("print(pbkdf2_hmac('sha512', b'", c.password, "', b'", c.salt, "', ", c.iterations, ", ",
                         c.length, ").hex())\n");
    }
    // ask_python drops the final line feed of its output, so ours has to lose it too.
    ours.pop_back();
    EXPECT_EQ(ours, ask_python(script));
}

TEST_F(Tomcrypt_Api, EmptyInputIsEncodedAndSealed) {
    EXPECT_EQ(output_of(tc_base64_encode, Byte_View{}), Bytes{});
    EXPECT_EQ(output_of(tc_base64_decode, Byte_View{}), Bytes{});

    const Bytes key(16), iv(12);
    Bytes tag(16);
    unsigned long tag_length = tag.size();
    // Absent additional data and text are given as null with length zero, and the tag must equal
    // that of the first GCM vector.
    EXPECT_EQ(tc_gcm_memory(tc_cipher_rijndael(), key.data(), key.size(), iv.data(), iv.size(), nullptr, 0, nullptr, 0,
                            nullptr, tag.data(), &tag_length, GCM_ENCRYPT),
              CRYPT_OK);
    EXPECT_EQ(to_hex(tag), "58e2fccefa7e3061367f1d57a4e7455a");
}

TEST_F(Tomcrypt_Api, ACarelessCallerGetsNeitherAnAbortNorAWeakKey) {
    // Freeing null counts as success, so cleanup can run for handles that were not created.
    EXPECT_EQ(tc_prng_free(nullptr), CRYPT_OK);
    EXPECT_EQ(tc_ctr_free(nullptr), CRYPT_OK);
    EXPECT_EQ(tc_ecc_free(nullptr), CRYPT_OK);

    Bytes bytes(8);
    unsigned long room = bytes.size();
    // Zero iterations must come back as an error code, with no key derived.
    EXPECT_EQ(tc_pbkdf2_sha512(bytes.data(), 4, bytes.data(), 4, 0, bytes.data(), &room), CRYPT_INVALID_ARG);
}

TEST_F(Tomcrypt_Api, AStreamIsHashedUntilItEndsOrFails) {
    // The callback returns the number of bytes delivered, zero at the end and a negative number on
    // failure. Starting from left = -1 it returns -1 and raises left to 0, so a second call would
    // report a plain end.
    const Tc_Read_Callback read = [](void* user, unsigned char* buffer, int room) {
        int& left = *static_cast<int*>(user);
        const int length = std::min(left, room);
        if (length > 0) std::fill_n(buffer, length, 'a');
        left -= length;
        return length;
    };
    int left = 1'000'000;
    EXPECT_EQ(to_hex(output_of(std::bind_front(tc_sha1_stream, read, &left))),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

    left = -1;
    Bytes out(20);
    unsigned long room = 19;
    // The room of 19 has to be refused before anything is read. Had the callback run here, left
    // would be 0, and the next line would hash an empty stream instead of failing.
    EXPECT_EQ(tc_sha1_stream(read, &left, out.data(), &room), tc_invalid_length);
    EXPECT_EQ(tc_sha1_stream(read, &left, out.data(), &++room), tc_read_failed);
    EXPECT_STREQ(tc_error_to_string(tc_read_failed), "unknown custom tomcrypt error");
}

TEST_F(Tomcrypt_Api, CounterModeAgreesWithOpensslWhenBigEndian) {
    // Fifty bytes span four blocks, for which the last byte of a big-endian counter goes FE, FF,
    // 00, 01, so a carry is covered too.
    const Bytes key(32, 7), counter(16, 0xFE), plaintext(50, 'x');
    const std::string expected =
        test::run({"openssl", "enc", "-aes-256-ctr", "-K", to_hex(key), "-iv", to_hex(counter)}, text_of(plaintext))
            .output;

    for (const auto create : {tc_ctr_create_big_endian, tc_ctr_create}) {
        symmetric_CTR* state = nullptr;
        ASSERT_EQ(create(key.data(), counter.data(), &state), CRYPT_OK);
        const C_Handle<symmetric_CTR, tc_ctr_free> owner(state);
        Bytes data(plaintext.size());
        tc_ctr_encrypt(plaintext.data(), data.data(), 50, state);
        // Both variants encrypt the first block with the counter as given, so 16 bytes agree. From
        // the second block on they increment opposite ends, and only the big-endian one matches
        // openssl.
        EXPECT_EQ(text_of(data) == expected, create == tc_ctr_create_big_endian);
        EXPECT_EQ(text_of(data).substr(0, 16), expected.substr(0, 16));

        // Setting the counter again rewinds the key stream; otherwise decryption would go on from
        // byte 50. Input and output are the same buffer below, so decrypting in place has to work.
        tc_ctr_set_iv(counter.data(), 16, state);
        tc_ctr_decrypt(data.data(), data.data(), 50, state);
        EXPECT_EQ(data, plaintext);
    }
}

TEST_F(Tomcrypt_Api, AnExportedPublicKeyVerifiesAndEncrypts) {
    prng_state* prng = nullptr;
    ecc_key *key = nullptr, *public_key = nullptr;
    ASSERT_EQ(tc_prng_create(&prng), CRYPT_OK);
    ASSERT_EQ(tc_ecc_make_key(prng, 32, &key), CRYPT_OK);
    // The pack holds the buffer and the pointer to its length, which this function takes before
    // its other arguments.
    const Bytes exported = output_of([&](auto... out) { return tc_ecc_export(out..., 1, key); });
    EXPECT_NE(tc_ecc_import(exported.data(), 10, &public_key, 1), CRYPT_OK);
    const Bytes overreaching = test::from_hex("3007030207000201800002837fffff");
    EXPECT_EQ(tc_ecc_import(overreaching.data(), overreaching.size(), &public_key, 1), CRYPT_INVALID_PACKET);
    // Both failed imports must leave the handle null, as there is no key to free.
    EXPECT_EQ(public_key, nullptr);
    ASSERT_EQ(tc_ecc_import(exported.data(), exported.size(), &public_key, 1), CRYPT_OK);
    EXPECT_EQ(public_key->type, PK_PUBLIC);

    Bytes secret(32);
    EXPECT_EQ(tc_prng_read(secret.data(), 32, prng), 32);
    // Here the pack holds four arguments: the input and its size, then the output and the pointer
    // to its length.
    const Bytes sealed = output_of([&](auto... io) { return tc_ecc_encrypt_key(io..., prng, public_key); }, secret);
    EXPECT_EQ(output_of([&](auto... io) { return tc_ecc_decrypt_key(io..., key); }, sealed), secret);

    const Bytes signature = output_of([&](auto... io) { return tc_ecc_sign_hash(io..., prng, key); }, secret);
    // The first round checks the hash that was signed; the increment at its end changes one byte,
    // so the second must find a mismatch. Starting from -1 shows that status is written both
    // times.
    for (const int expected : {1, 0}) {
        int status = -1;
        tc_ecc_verify_hash(signature.data(), signature.size(), secret.data(), 32, &status, public_key);
        EXPECT_EQ(status, expected);
        ++secret[0];
    }
    tc_ecc_free(public_key);
    tc_ecc_free(key);
    tc_prng_free(prng);
}

/// Bytes that end where the process's memory ends, so that a read beyond them faults.
class Bytes_Before_A_Gap {
public:
    // The data ends exactly at the page boundary: with pages of 4096 bytes, 40 bytes start at
    // offset 4056. The input must fit in one page, or m_data would begin before the mapping.
    explicit Bytes_Before_A_Gap(Byte_View bytes)
        : m_page_size(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
          m_pages(static_cast<std::uint8_t*>(
              mmap(nullptr, 2 * m_page_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))),
          m_data(m_pages + m_page_size - bytes.size(), bytes.size()) {
        // The second page loses all access, so reading one byte too many ends the test with a
        // fault instead of going unnoticed.
        mprotect(m_pages + m_page_size, m_page_size, PROT_NONE);
        std::ranges::copy(bytes, m_data.begin());
    }
    ~Bytes_Before_A_Gap() { munmap(m_pages, 2 * m_page_size); }

    Byte_View bytes() const { return m_data; }

private:
    // The fields are initialized in this order, and the later ones are computed from the earlier,
    // so it has to stay.
    std::size_t m_page_size;
    std::uint8_t* m_pages;
    std::span<std::uint8_t> m_data;
};

TEST_F(Tomcrypt_Api, VerifiesAPssSignatureOfOpensslAndReadsNoKeyBeyondItsEnd) {
    const test::Temp_Folder folder;
    const std::string pem = folder / "key.pem";
    ASSERT_EQ(test::run({"openssl", "genrsa", "-out", pem, "1024"}).status, 0);
    // The same key is written in two wrappings, with and without an algorithm identifier, and the
    // verifier has to accept both.
    const std::string x509 = test::run({"openssl", "pkey", "-in", pem, "-pubout", "-outform", "DER"}).output;
    const std::string pkcs1 = test::run({"openssl", "rsa", "-in", pem, "-RSAPublicKey_out", "-outform", "DER"}).output;
    const std::string signature = test::run({"openssl", "dgst", "-sha1", "-sign", pem, "-sigopt",
                                             "rsa_padding_mode:pss", "-sigopt", "rsa_pss_saltlen:8"},
                                            "abc")
                                      .output;
    const auto verify = [&](Byte_View key, const Bytes& hash) {
        // Starting at 1, which means valid, exposes a failure that leaves status untouched.
        int status = 1;
        const int code = tc_rsa_verify_sha1(key.data(), key.size(), bytes_of(signature).data(), signature.size(),
                                            hash.data(), hash.size(), &status);
        return std::pair(code, status);
    };
    const Bytes hash = from_hex("a9993e364706816aba3e25717850c26c9cd0d89d");
    for (const std::string& key : {x509, pkcs1}) {
        EXPECT_EQ(verify(bytes_of(key), hash), std::pair(0, 1));
        // A wrong hash is not an error: the code is still 0 and only status tells, so a caller
        // must look at both.
        EXPECT_EQ(verify(bytes_of(key), Bytes(20)), std::pair(0, 0));
        EXPECT_EQ(verify(bytes_of(key), Bytes(32)), std::pair(int{tc_invalid_length}, 0));
    }
    // The modulus of a 1024-bit key alone takes 128 bytes, so the cuts at 40 and 100 bytes fall
    // short of a whole key.
    for (const Bytes& broken : {from_hex("3000"), from_hex("308100"), to_bytes(bytes_of(pkcs1).first(40)),
                                to_bytes(bytes_of(x509).first(100)), Bytes{}}) {
        // The empty key starts right at the gap, so not even a first byte may be read from it.
        const Bytes_Before_A_Gap key(broken);
        EXPECT_EQ(verify(key.bytes(), hash), std::pair(int{CRYPT_INVALID_PACKET}, 0)) << to_hex(broken);
    }
}

} // namespace
} // namespace com::zentravox
