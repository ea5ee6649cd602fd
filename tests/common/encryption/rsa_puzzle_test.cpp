/*
 * Poses puzzles with fresh keys and checks that the solver, the checker and Python's big integers
 * agree on the answer. The fixture's pose() fills info, x and companion, which the solver and the
 * checker then read, so it has to run before a test uses them; y takes the solver's answer.
 */
#include "common/encryption/rsa_puzzle.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "common/encryption/random_number.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"
#include "support/hex.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {
namespace {

class Rsa_Puzzle : public testing::Test {
protected:
    using Number = std::array<std::uint8_t, 64>;

    void pose(int level) {
        Rsa_Puzzle_Key_Struct key;
        ASSERT_EQ(rsa_puzzle_make_key(&generator, 64, key), CRYPT_OK);
        ASSERT_EQ(rsa_puzzle_precompute(nullptr, 64, key, 20, 4, level, info), CRYPT_OK);
        ASSERT_EQ(rsa_puzzle_generate_puzzle(generator, info, x, companion), CRYPT_OK);
    }

    RandomNumber generator;
    Rsa_Puzzle_Info info;
    Number x{}, companion{}, y{};
};

TEST_F(Rsa_Puzzle, PythonFindsTheSolutionThatTheCheckAccepts) {
    constexpr const char* script = R"(
import sys
x, n, level = int(sys.argv[1], 16), int(sys.argv[2], 16), int(sys.argv[3])
print("%0128x" % pow(x, 2**level, n), end="")
)";
    // The level counts squarings: level 0 gives x to the power 1, which is x itself, and level 1
    // gives x squared modulo n.
    for (const int level : {0, 1, 16384, 40000}) {
        pose(level);
        ASSERT_EQ(rsa_puzzle_solve_puzzle(x, info.modulus, level, y), CRYPT_OK);
        EXPECT_EQ(to_hex(y),
                  run({python(), "-c", script, to_hex(x), to_hex(info.modulus), std::to_string(level)}).output);
        EXPECT_EQ(rsa_puzzle_check_solution(x, companion, y, info), CRYPT_OK);
    }
}

TEST_F(Rsa_Puzzle, AWrongAnswerFails) {
    pose(100);
    EXPECT_EQ(rsa_puzzle_check_solution(x, companion, Number{}, info), CRYPT_INVALID_PACKET);
    // One squaring short of the posed level 100.
    rsa_puzzle_solve_puzzle(x, info.modulus, 99, y);
    EXPECT_EQ(rsa_puzzle_check_solution(x, companion, y, info), CRYPT_INVALID_PACKET);
    rsa_puzzle_solve_puzzle(x, info.modulus, 100, y);
    y.back() ^= 1;
    EXPECT_EQ(rsa_puzzle_check_solution(x, companion, y, info), CRYPT_INVALID_PACKET);
}

TEST_F(Rsa_Puzzle, NumbersFillTheirBuffersOrAreRefused) {
    Bytes wide(4, 0xFF), narrow(1);
    // Three squarings of 3 give 3^8 = 6561 = 0x19a1, which is below the modulus. The 0xFF filling
    // shows that the solver writes the leading zeros too.
    EXPECT_EQ(rsa_puzzle_solve_puzzle(from_hex("03"), from_hex("ffff"), 3, wide), CRYPT_OK);
    EXPECT_EQ(to_hex(wide), "000019a1");
    EXPECT_EQ(rsa_puzzle_solve_puzzle(from_hex("03"), from_hex("ffff"), 3, narrow), CRYPT_BUFFER_OVERFLOW);

    pose(1);
    EXPECT_EQ(rsa_puzzle_generate_puzzle(generator, info, narrow, companion), CRYPT_BUFFER_OVERFLOW);
    Rsa_Puzzle_Key_Struct key;
    EXPECT_EQ(rsa_puzzle_make_key(nullptr, 63, key), CRYPT_INVALID_KEYSIZE);
    EXPECT_EQ(rsa_puzzle_make_key(nullptr, 513, key), CRYPT_INVALID_KEYSIZE);
}

TEST_F(Rsa_Puzzle, AHostileServerNeitherCrashesNorHoldsTheClient) {
    pose(1);
    for (const char* modulus : {"", "00", "10"}) {
        EXPECT_NE(rsa_puzzle_solve_puzzle(x, from_hex(modulus), 1, y), CRYPT_OK) << modulus;
    }
    // A negative level counts as no squarings, so x comes back unchanged.
    EXPECT_EQ(rsa_puzzle_solve_puzzle(x, info.modulus, INT_MIN, y), CRYPT_OK);
    EXPECT_EQ(y, x);

    // The jthread's destructor requests a stop and then joins, so the test ends soon only if the
    // solver heeds the token long before its 2147483647 squarings are done.
    const std::jthread endless([&](const std::stop_token& stop) {
        EXPECT_NE(rsa_puzzle_solve_puzzle(x, info.modulus, INT_MAX, y, stop), CRYPT_OK);
    });
}

} // namespace
} // namespace com::zentravox::test
