/*
 * Checks AES-256 in each mode in three ways: against the vectors of NIST SP 800-38A, against the
 * openssl command line tool, and against blocks encrypted one by one in ECB mode. The fixture
 * holds key and IV, builds ciphers from them and feeds input through a stream in uneven pieces, so
 * buffering between calls is tested along the way. The last tests call the cipher directly, to see
 * how it behaves when the output buffer is too small or the mode is unknown.
 */
#include <gtest/gtest.h>

#include "crypto_backend/cipher/cipher_stream.hpp"
#include "crypto_backend/random.hpp"
#include "support/hex.hpp"
#include "support/process.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::test {
namespace {

using namespace zentravox3::voxnative_crypto;
using enum Cipher_Mode;

constexpr auto forward = Cipher_Direction::encrypt;
constexpr auto backward = Cipher_Direction::decrypt;
constexpr bool padded = true;
constexpr bool unpadded = false;

class Aes256 : public testing::Test {
protected:
    // ECB uses no IV, so a null pointer is passed for it. The IV is read when the cipher is made,
    // so a test has to change the member before calling this.
    Cipher_Handle make(Cipher_Direction direction, Cipher_Mode mode, bool padding) const {
        return make_cipher(cryptlib, direction, mode, padding, key.data(), mode == ecb ? nullptr : iv.data());
    }

    /// Feeds the input in pieces of uneven size.
    Bytes apply(Cipher_Direction direction, Cipher_Mode mode, bool padding, Byte_View input) const {
        // The first four pieces add up to exactly one block, the next is a whole block, and 100
        // bytes span several. The zero checks that an empty piece changes nothing.
        constexpr std::size_t piece_sizes[]{1, 7, 0, 8, 16, 100, 15};
        Cipher_Stream stream(make(direction, mode, padding));
        Byte_Reader reader(input);
        for (std::size_t i = 0; !reader.at_end(); ++i) {
            // The last piece is cut to what remains. For an empty input the loop does not run and
            // the result comes from finish alone.
            stream.update(reader.take(std::min(piece_sizes[i % std::size(piece_sizes)], reader.remaining())));
        }
        return stream.finish();
    }

    // Without chaining or padding this is the bare block cipher, which the tests below use as
    // their reference.
    Bytes encrypt_blocks(Byte_View blocks) const { return apply(forward, ecb, unpadded, blocks); }

    Cryptlib cryptlib;
    Bytes key = from_hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    // Tests may overwrite the IV, since each one gets a fresh fixture.
    Bytes iv = from_hex("000102030405060708090a0b0c0d0e0f");
};

TEST_F(Aes256, PassesSp80038a) {
    const Bytes plaintext = from_hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const std::pair<Cipher_Mode, std::string_view> vectors[]{
        {ecb, "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
        {cbc, "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
        {ofb, "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"},
        {cfb8, "dc1f1a8520a64db55fcc8ac554844e889700"},
        {ctr, "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"},
    };
    for (const auto& [mode, ciphertext] : vectors) {
        // The counter mode vector has an initial block of its own. It stays in place for the rest
        // of the loop, so this mode must come last.
        if (mode == ctr) iv = from_hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
        // The vectors differ in length: the one for cfb8 has 36 hex digits and so takes 18 bytes
        // of plaintext, the others take 32.
        const Byte_View plain = Byte_View(plaintext).first(ciphertext.size() / 2);
        EXPECT_EQ(to_hex(apply(forward, mode, unpadded, plain)), ciphertext);
        EXPECT_EQ(apply(backward, mode, unpadded, from_hex(ciphertext)), to_bytes(plain));
    }
}

TEST_F(Aes256, AgreesWithOpenssl) {
    const std::pair<Cipher_Mode, std::string> modes[]{
        {ecb, "ecb"}, {cbc, "cbc"}, {ctr, "ctr"}, {ofb, "ofb"}, {cfb8, "cfb8"},
    };
    // As a big-endian counter this reaches 00ff...ff in the second block and 0100...00 in the
    // third, so the longest input makes a carry run through 15 bytes.
    iv = from_hex("00fffffffffffffffffffffffffffffe");
    for (const auto& [mode, name] : modes) {
        // Nothing, one byte less than a block, exactly one block, and many blocks with a rest.
        // With padding, 16 bytes grow to 32 in ecb and cbc.
        for (const std::size_t size : {0, 15, 16, 333}) {
            const Bytes plain = Random(cryptlib).get_bytes(size);
            std::vector<std::string> command{"openssl", "enc", "-aes-256-" + name, "-K", to_hex(key)};
            if (mode != ecb) command.insert(command.end(), {"-iv", to_hex(iv)});
            const auto [status, expected] = run(command, text_of(plain));
            ASSERT_EQ(status, 0);
            // The tool pads in ecb and cbc only, so equality also shows that the padding flag adds
            // nothing in the other modes.
            EXPECT_EQ(to_hex(apply(forward, mode, padded, plain)), to_hex(bytes_of(expected))) << name << ' ' << size;
            EXPECT_EQ(apply(backward, mode, padded, bytes_of(expected)), plain) << name << ' ' << size;
        }
    }
}

TEST_F(Aes256, TheLittleEndianCounterCarriesUpwardAndWraps) {
    // Each text holds two counter blocks, the initial one and its expected successor. Counting
    // starts at the first byte, so ffff00 is followed by 000001, and a block full of ff wraps to
    // zero.
    for (const char* counters : {"ffff0000000000000000000000000000"
                                 "00000100000000000000000000000000",
                                 "ffffffffffffffffffffffffffffffff"
                                 "00000000000000000000000000000000"}) {
        iv = from_hex(counters);
        // Encrypting zeros yields the bare key stream, which must equal the two counter blocks
        // encrypted one by one. Only the first 16 bytes of the member serve as the IV.
        EXPECT_EQ(apply(forward, ctr_little_endian, padded, Bytes(32)), encrypt_blocks(iv));
        EXPECT_EQ(apply(backward, ctr_little_endian, unpadded, encrypt_blocks(iv)), Bytes(32));
    }
}

TEST_F(Aes256, AnUnpaddedTailIsCutToItsLength) {
    Bytes block(16);
    std::fill_n(block.begin(), 5, 0x42);
    // The tail is filled up with zeros and encrypted as a block, of which only the first 5 bytes
    // are put out, that is 10 hex digits.
    EXPECT_EQ(to_hex(encrypt_blocks(Bytes(5, 0x42))), to_hex(encrypt_blocks(block)).substr(0, 10));
}

TEST_F(Aes256, PaddingIsJudgedByItsLastByteAlone) {
    const auto unpad_block_ending_in = [&](std::uint8_t last) {
        // The bytes before the last are 0x42, so they never match a padding length. With 3 at the
        // end, three bytes are still cut and 13 remain; 0 cuts nothing, and 17 exceeds the block
        // and is refused.
        Bytes block(16, 0x42);
        block.back() = last;
        return apply(backward, ecb, padded, encrypt_blocks(block));
    };
    EXPECT_EQ(unpad_block_ending_in(0).size(), 16U);
    EXPECT_EQ(unpad_block_ending_in(3), Bytes(13, 0x42));
    EXPECT_EQ(unpad_block_ending_in(16), Bytes());
    EXPECT_THROW_TEXT(unpad_block_ending_in(17), std::logic_error, "invalid padding");

    // Empty input is accepted and gives empty output, although it holds no padding block.
    EXPECT_EQ(apply(backward, cbc, padded, {}), Bytes());
    EXPECT_THROW_TEXT(apply(backward, cbc, padded, Bytes(20)), std::logic_error,
                      "input must be a multiple of BlockSize");
}

TEST_F(Aes256, NeverWritesBeyondItsRoom) {
    const Bytes input(32);
    Bytes room(15);
    const auto process = [&](Cipher_Mode mode, bool padding) {
        // 32 bytes go in and there is room for 15, so even the first whole block does not fit.
        make(forward, mode, padding)->process(input.data(), input.size(), room.data(), room.size());
    };
    for (const auto mode : {ecb, cbc, ctr, cfb8}) {
        EXPECT_THROW_TEXT(process(mode, unpadded), std::runtime_error, "output_size is to small");
        EXPECT_THROW_TEXT(process(mode, padded), std::runtime_error, "output_size is to small");
    }
    // These two modes report the same condition with another exception type and another text, so a
    // caller cannot rely on a single type.
    for (const auto mode : {ofb, ctr_little_endian}) {
        EXPECT_THROW_TEXT(process(mode, unpadded), std::invalid_argument, "output_size is too small");
    }

    const auto finalize = [&](Cipher_Direction direction, bool padding, const Bytes& last) {
        const auto cipher = make(direction, ecb, padding);
        // No room is needed yet: 5 bytes are less than a block, and when decrypting with padding
        // the last block is held back until the end.
        cipher->process(last.data(), last.size(), nullptr, 0);
        // Both cases have 5 bytes to put out, one more than the room stated here.
        cipher->finalize(room.data(), 4);
    };
    EXPECT_THROW_TEXT(finalize(forward, unpadded, Bytes(5)), std::runtime_error, "output_size is to small");
    EXPECT_THROW_TEXT(finalize(backward, padded, apply(forward, ecb, padded, Bytes(5))), std::logic_error,
                      "output_size is too small");
}

TEST_F(Aes256, RefusesAnUnknownMode) {
    // The value 6 names no mode, and the call that makes the cipher is expected to refuse it.
    EXPECT_THROW_TEXT(make(forward, Cipher_Mode{6}, unpadded), std::logic_error, "mode not implemented");
}

} // namespace
} // namespace com::zentravox::test
