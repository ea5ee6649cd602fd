#include "common/encryption/rsa_puzzle.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "common/encryption/critical.hpp"
#include "common/encryption/random_number.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"

namespace com::zentravox {
namespace {

using Number = mpz_class;

constexpr int public_exponent = 3;
constexpr int min_key_size = 64;
constexpr int max_key_size = 512;

Number read_number(Byte_View bytes) {
    Number number;
    mpz_import(number.get_mpz_t(), bytes.size(), 1, 1, 0, 0, bytes.data());
    return number;
}

std::size_t byte_length(const Number& number) {
    return number == 0 ? 0 : (mpz_sizeinbase(number.get_mpz_t(), 2) + 7) / 8;
}

/// False if the number does not fit.
bool write_number(const Number& number, Byte_Span field) {
    const std::size_t length = byte_length(number);
    if (length > field.size()) return false;
    std::ranges::fill(field, 0);
    if (length != 0) mpz_export(field.last(length).data(), nullptr, 1, 1, 0, 0, number.get_mpz_t());
    return true;
}

Bytes bytes_of_number(const Number& number) {
    Bytes bytes(byte_length(number));
    write_number(number, bytes);
    return bytes;
}

Number power(const Number& base, const Number& exponent, const Number& modulus) {
    Number result;
    mpz_powm(result.get_mpz_t(), base.get_mpz_t(), exponent.get_mpz_t(), modulus.get_mpz_t());
    return result;
}

Number random_number(RandomNumber& generator, std::size_t size) {
    Bytes bytes(size);
    generator.getRandomData(bytes);
    return read_number(bytes);
}

/// A prime for which cubing can be undone. Its two top bits are set, so the product of two has the full length.
Number random_prime(RandomNumber& generator, std::size_t size) {
    constexpr int primality_rounds = 25;
    const Number fixed_bits = (Number(3) << (8 * size - 2)) | 1;
    for (;;) {
        Number candidate = random_number(generator, size) | fixed_bits;
        if (candidate % public_exponent == 1) continue;
        if (mpz_probab_prime_p(candidate.get_mpz_t(), primality_rounds) != 0) return candidate;
    }
}

RandomNumber& given_or_own(RandomNumber* given, std::optional<RandomNumber>& own) {
    return given != nullptr ? *given : own.emplace();
}

/// With X = x^(d - 2^t), the product X × y is x^d, whose cube is x.
Number companion_exponent(const Rsa_Puzzle_Key_Struct& key, int t) {
    const Number lambda = read_number(key.lambda);
    return (read_number(key.d) + lambda - power(2, std::max(t, 0), lambda)) % lambda;
}

void fill_table(RandomNumber& generator, const Number& exponent, const Number& modulus, Rsa_Puzzle_Info& info) {
    const std::size_t size = info.number_size;
    info.table.resize(static_cast<std::size_t>(info.N) * 2 * size);
    for (Byte_Span rest = info.table; !rest.empty(); rest = rest.subspan(2 * size)) {
        Number x;
        while (x == 0) x = random_number(generator, size) % modulus;
        write_number(x, rest.first(size));
        write_number(power(x, exponent, modulus), rest.subspan(size, size));
    }
}

Byte_View random_pair(RandomNumber& generator, const Rsa_Puzzle_Info& info) {
    std::array<std::uint8_t, sizeof(std::uint32_t)> bytes;
    generator.getRandomData(bytes);
    const std::uint64_t draw = load_big_endian<std::uint32_t>(bytes.data());
    const auto index = static_cast<std::size_t>(draw * static_cast<unsigned>(info.N - 1) / UINT32_MAX);
    return Byte_View(info.table).subspan(index * 2 * info.number_size, 2 * info.number_size);
}

} // namespace

int rsa_puzzle_make_key(RandomNumber* generator, int size, Rsa_Puzzle_Key_Struct& key) {
    if (size < min_key_size || size > max_key_size) return CRYPT_INVALID_KEYSIZE;
    std::optional<RandomNumber> own;
    RandomNumber& source = given_or_own(generator, own);

    const Number p = random_prime(source, static_cast<std::size_t>(size / 2));
    const Number q = random_prime(source, static_cast<std::size_t>(size / 2));
    const Number lambda = lcm(p - 1, q - 1);
    Number d;
    mpz_invert(d.get_mpz_t(), Number(public_exponent).get_mpz_t(), lambda.get_mpz_t());
    key = {.d = bytes_of_number(d), .N = bytes_of_number(p * q), .lambda = bytes_of_number(lambda)};
    return CRYPT_OK;
}

int rsa_puzzle_precompute(RandomNumber* generator, int size, const Rsa_Puzzle_Key_Struct& key, int N, int l, int t,
                          Rsa_Puzzle_Info& info) {
    ZVX_ASSERT(N > l);
    ZVX_ASSERT(N < 65536);
    ZVX_ASSERT(l > 1);
    const Number modulus = read_number(key.N);
    critical_unless(write_number(modulus, info.modulus), "Crypt",
                    "RSA_PUZZLE N too large " + std::to_string(byte_length(modulus)));
    if (modulus == 0 || std::cmp_less(size, byte_length(modulus))) return CRYPT_INVALID_KEYSIZE;

    info.l = l;
    info.N = N;
    info.t = t;
    info.number_size = static_cast<std::size_t>(size);
    std::optional<RandomNumber> own;
    fill_table(given_or_own(generator, own), companion_exponent(key, t), modulus, info);
    return CRYPT_OK;
}

int rsa_puzzle_generate_puzzle(RandomNumber& generator, const Rsa_Puzzle_Info& info, Byte_Span x, Byte_Span X) {
    if (info.table.empty()) return CRYPT_INVALID_ARG;
    const Number modulus = read_number(info.modulus);
    Number puzzle;
    Number companion;
    while (puzzle == 0) {
        puzzle = companion = 1;
        for (int factor = 0; factor < info.l; ++factor) {
            const Byte_View pair = random_pair(generator, info);
            puzzle = puzzle * read_number(pair.first(info.number_size)) % modulus;
            companion = companion * read_number(pair.last(info.number_size)) % modulus;
        }
    }
    return write_number(puzzle, x) && write_number(companion, X) ? CRYPT_OK : CRYPT_BUFFER_OVERFLOW;
}

int rsa_puzzle_solve_puzzle(Byte_View x, Byte_View n, int t, Byte_Span y, const std::stop_token& stop) {
    // An exponentiation by 2^k is k squarings in Montgomery form. This many take a few milliseconds.
    constexpr int squarings_per_step = 16384;

    const Number modulus = read_number(n);
    if (modulus % 2 == 0) return CRYPT_INVALID_ARG;
    Number value = read_number(x) % modulus;
    for (int left = t; left > 0; left -= squarings_per_step) {
        if (stop.stop_requested()) return CRYPT_ERROR;
        value = power(value, Number(1) << static_cast<unsigned>(std::min(left, squarings_per_step)), modulus);
    }
    return write_number(value, y) ? CRYPT_OK : CRYPT_BUFFER_OVERFLOW;
}

int rsa_puzzle_check_solution(Byte_View x, Byte_View X, Byte_View y, const Rsa_Puzzle_Info& info) {
    if (info.table.empty()) return CRYPT_INVALID_ARG;
    const Number modulus = read_number(info.modulus);
    const Number root = read_number(X) * read_number(y) % modulus;
    return root * root % modulus * root % modulus == read_number(x) % modulus ? CRYPT_OK : CRYPT_INVALID_PACKET;
}

} // namespace com::zentravox
