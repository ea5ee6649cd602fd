#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stop_token>

#include "base/bytes.hpp"

// The puzzle that a client must solve before a server spends effort on its login: y = x^(2^t) mod N. That takes t
// squarings one after the other, while the server, which knew the factors of N, checks it with three multiplications.
//
// Numbers are big-endian and fill their buffers, with zeros on the left. The functions answer libtomcrypt's error
// codes, 0 on success. Generating and checking only read their `Rsa_Puzzle_Info`, so threads may share one.
namespace com::zentravox {

class RandomNumber;

/// An RSA key with the public exponent 3. Only `rsa_puzzle_precompute` needs it.
struct Rsa_Puzzle_Key_Struct {
    Bytes d;
    Bytes N;
    Bytes lambda;
};

/// The precomputed pairs from which the puzzles of one level are multiplied together.
struct Rsa_Puzzle_Info {
    static constexpr std::size_t modulus_size = 64;

    int l = 0; ///< Pairs per puzzle.
    int N = 0; ///< Pairs in the table.
    int t = 0; ///< Squarings: the level.
    std::array<std::uint8_t, modulus_size> modulus{};
    std::size_t number_size = 0;
    Bytes table; ///< For each pair x, then X = x^(d - 2^t), of `number_size` bytes each.
};

/// `size` is that of the modulus, 64 to 512 bytes. Without a generator, a private one is made.
int rsa_puzzle_make_key(RandomNumber* generator, int size, Rsa_Puzzle_Key_Struct& key);

/// One exponentiation for each of the `N` pairs; 1 < l < N < 65536. Without a generator, a private one is made.
int rsa_puzzle_precompute(RandomNumber* generator, int size, const Rsa_Puzzle_Key_Struct& key, int N, int l, int t,
                          Rsa_Puzzle_Info& info);

/// A puzzle `x`, and its companion `X`, which the check needs and the client must not learn.
int rsa_puzzle_generate_puzzle(RandomNumber& generator, const Rsa_Puzzle_Info& info, Byte_Span x, Byte_Span X);

/// The client's work. It fails for a modulus that is not odd, and gives up with an error once `stop` is requested.
int rsa_puzzle_solve_puzzle(Byte_View x, Byte_View n, int t, Byte_Span y, const std::stop_token& stop = {});

/// 0 if `y` solves the puzzle, else CRYPT_INVALID_PACKET.
int rsa_puzzle_check_solution(Byte_View x, Byte_View X, Byte_View y, const Rsa_Puzzle_Info& info);

} // namespace com::zentravox
