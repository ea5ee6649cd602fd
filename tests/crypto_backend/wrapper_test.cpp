/*
 * Checks the wrappers for Base64, the SHA hashes and the random generator, and the lookup of a
 * hasher by object identifier. Base64 is tried both with returned values and with buffers of the
 * caller. Each digest of "abc" is computed in one call, in pieces across a move, and by a hasher
 * from the registry, and all three must agree. The random tests cover the request limit and two
 * threads that share one Cryptlib.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "crypto_backend/base64.hpp"
#include "crypto_backend/hasher_registry.hpp"
#include "crypto_backend/random.hpp"
#include "support/hex.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::test {
namespace {

using namespace zentravox3::voxnative_crypto;

TEST(Base64, FollowsRfc4648) {
    // The last case reaches the two characters that are neither letter nor digit: FB FF splits
    // into the six-bit values 62, 63 and 60, written as "+", "/" and "8".
    const std::pair<std::string_view, std::string_view> cases[]{
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(Base64::encode(bytes_of(plain)), text);
        // The size counts a terminating zero, so "foo" needs 4 + 1 = 5. Null is fine as input
        // here, since only the size is asked for.
        EXPECT_EQ(Base64::encoded_size(nullptr, plain.size()), text.size() + 1);
        EXPECT_EQ(text_of(Base64::decode(text)), plain);
        // A zero at the end of the text is tolerated, so a buffer can be decoded together with its
        // terminator.
        EXPECT_EQ(text_of(Base64::decode(std::string(text) + '\0')), plain);
    }
}

TEST(Base64, SkipsLineBreaksAndTakesNullAsEmpty) {
    EXPECT_EQ(text_of(Base64::decode("Zm9v\r\nYmFy\n")), "foobar");
    EXPECT_TRUE(Base64::decode(nullptr, 4).empty());
}

TEST(Base64, RefusesBadTextAndSmallBuffers) {
    // Unlike line breaks, a blank is refused, and so are "=" before further data and more than two
    // of them.
    for (const char* text : {"Zm*v", "Zm 9v", "Z=9v", "Z==="}) {
        EXPECT_THROW_TEXT(Base64::decode(text), std::runtime_error, "BASE64 - Invalid character in input");
        EXPECT_FALSE(Base64::try_decode(text));
    }
    // "Zm9v" decodes to three bytes, one more than this buffer holds.
    std::uint8_t bytes[2]{};
    EXPECT_THROW_TEXT(Base64::decode("Zm9v", 4, bytes, sizeof bytes), std::runtime_error,
                      "BASE64 - Output buffer too small");
    // Two bytes encode to four characters plus the terminator, so a size of 4 is one short. The
    // refusal must leave the buffer untouched.
    std::string text = "....";
    EXPECT_THROW_TEXT(Base64::encode(bytes, sizeof bytes, text.data(), text.size()), std::invalid_argument,
                      "Error encoding data: Output buffer too small");
    EXPECT_EQ(text, "....");
}

template <std::size_t Bits>
void expect_digest_of_abc(const std::vector<std::uint32_t>& identifier, std::string_view digest) {
    const Cryptlib cryptlib;
    EXPECT_EQ(to_hex(Sha<Bits>::hash(cryptlib, bytes_of("abc"))), digest);

    // Data hashed before reset must leave no trace, and the pending "a" must travel with the move.
    Sha<Bits> first(cryptlib);
    first.hash_data(bytes_of("forgotten"));
    first.fin();
    first.reset();
    first.hash_data(bytes_of("a"));
    Sha<Bits> moved = std::move(first);
    // Resetting the object that was moved from must neither fail nor disturb the hash that
    // continues in the other.
    first.reset();
    moved.hash_data(bytes_of("bc"));
    EXPECT_EQ(to_hex(moved.fin()), digest);

    const auto registered = make_hasher(identifier, cryptlib);
    registered->hash_data(bytes_of("abc").data(), 3);
    EXPECT_EQ(to_hex(registered->get_hash_value()), digest);
}

TEST(Sha, GivesTheDigestsOfFips180) {
    expect_digest_of_abc<160>({1, 3, 14, 3, 2, 26}, "a9993e364706816aba3e25717850c26c9cd0d89d");
    expect_digest_of_abc<224>({2, 16, 840, 1, 101, 3, 4, 2, 4},
                              "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7");
    expect_digest_of_abc<256>({2, 16, 840, 1, 101, 3, 4, 2, 1},
                              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    expect_digest_of_abc<384>({2, 16, 840, 1, 101, 3, 4, 2, 2},
                              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
                              "8086072ba1e7cc2358baeca134c825a7");
    expect_digest_of_abc<512>({2, 16, 840, 1, 101, 3, 4, 2, 3},
                              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

TEST(Sha, RegistryNeedsEveryArc) {
    // These are the first eight arcs of the SHA-2 identifiers above; a common prefix is not enough
    // to find a hasher.
    const std::vector<std::uint32_t> one_short{2, 16, 840, 1, 101, 3, 4, 2};
    EXPECT_THROW_TEXT(make_hasher(one_short, Cryptlib()), std::invalid_argument, "unknown oid");
}

TEST(Random, ServesRequestsUpToItsLimit) {
    Random random{Cryptlib()};
    EXPECT_TRUE(random.get_bytes(0).empty());
    EXPECT_NE(random.get_bytes(Random::max_request), Random(Cryptlib()).get_bytes(Random::max_request));
    EXPECT_THROW_TEXT(random.get_bytes(Random::max_request + 1), std::runtime_error,
                      "CTR_DRBG - The requested random buffer length is too big");
}

TEST(Random, ThreadsOnOneHandleNeverDrawTheSameBytes) {
    const Cryptlib cryptlib;
    std::vector<Bytes> drawn(2000);
    const auto draw = [&](std::span<Bytes> share) {
        // A new Random is made for each draw, so the shared cryptlib is all that links the two
        // threads.
        for (Bytes& bytes : share) bytes = Random(cryptlib).get_bytes(16);
    };
    // The two spans cover separate halves of the vector, so the threads write to different
    // elements. The join must come before the results are read.
    std::thread other(draw, std::span(drawn).first(1000));
    draw(std::span(drawn).last(1000));
    other.join();
    // The set drops duplicates, so its size stays at 2000 only if every draw differs. For 16
    // random bytes a chance repeat is negligible.
    EXPECT_EQ(std::set(drawn.begin(), drawn.end()).size(), drawn.size());
}

} // namespace
} // namespace com::zentravox::test
