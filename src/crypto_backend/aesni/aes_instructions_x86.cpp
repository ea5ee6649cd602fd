/*
 * Expands AES keys and runs single blocks through the x86 AES instructions. `expand` picks a
 * routine by key length and fills `eK`; `derive_decryption_keys` then turns those keys into `dK`,
 * and the block functions walk one of the two arrays from front to back. The caller sets the key
 * length, the round count and both pointers beforehand, and the pointers must be aligned to 16
 * bytes, because round keys are accessed as `__m128i` objects.
 */
#include <cpuid.h>
#include <wmmintrin.h>

#include <array>
#include <bit>
#include <cstring>

#include "crypto_backend/aesni/aes_instructions.hpp"

namespace com::zentravox {
namespace {

// Shuffles that spread one word of an AESKEYGENASSIST result over all four.
constexpr int rotated_word = 0xFF;
// 0xAA repeats word 2, the substituted top word of the input without rotation or round constant;
// 0xFF repeats word 3, which has both.
constexpr int substituted_word = 0xAA;

// Keys and data blocks come from callers at any address, hence the unaligned load.
__m128i load(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
void store(std::uint8_t* bytes, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), block);
}
__m128i* round_keys(std::uint8_t* aligned) {
    return reinterpret_cast<__m128i*>(aligned);
}

/// Four steps of the key expansion: `earlier` lies one key length back, `latest` directly before the result.
template <int Round_Constant, int Word>
__m128i next_round_key(__m128i earlier, __m128i latest) {
    // The two shifts build running XORs: words a, b, c, d become a, a^b, b^c, c^d and then a, a^b,
    // a^b^c, a^b^c^d.
    earlier = _mm_xor_si128(earlier, _mm_slli_si128(earlier, 4));
    earlier = _mm_xor_si128(earlier, _mm_slli_si128(earlier, 8));
    return _mm_xor_si128(earlier, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(latest, Round_Constant), Word));
}

// The instruction takes its round constant as an immediate, hence templates in place of loops.
template <int... Round_Constants>
void expand_128(const std::uint8_t* key, __m128i* keys) {
    keys[0] = load(key);
    ((keys[1] = next_round_key<Round_Constants, rotated_word>(keys[0], keys[0]), ++keys), ...);
}

/// Writes one round key too many, into the place that the decryption keys take afterwards.
template <int... Round_Constants>
void expand_256(const std::uint8_t* key, __m128i* keys) {
    keys[0] = load(key);
    keys[1] = load(key + cpu_aes_key::block_size);
    ((keys[2] = next_round_key<Round_Constants, rotated_word>(keys[0], keys[1]),
      keys[3] = next_round_key<0, substituted_word>(keys[1], keys[2]), keys += 2),
     ...);
}

// With the word in all four lanes, lane 0 of the result is its plain substitution; the constant 0
// would affect only the rotated lanes.
std::uint32_t substitute(std::uint32_t word) {
    const __m128i assist = _mm_aeskeygenassist_si128(_mm_set1_epi32(static_cast<int>(word)), 0);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(assist));
}

/// Six-word steps straddle the round keys, and no packet uses this size, so it goes word by word.
void expand_192(const std::uint8_t* key, __m128i* keys) {
    constexpr std::size_t key_words = 6;
    // 52 words are the 13 round keys of 12 rounds.
    std::array<std::uint32_t, 52> words;
    std::memcpy(words.data(), key, key_words * sizeof(std::uint32_t));
    for (std::size_t i = key_words; i < words.size(); ++i) {
        std::uint32_t word = words[i - 1];
        // Words are little-endian, so rotating right by 8 moves the first byte to the end. The
        // constant runs from 1 at i = 6 to 0x80 at i = 48 and so never needs reducing.
        if (i % key_words == 0) word = std::rotr(substitute(word), 8) ^ (1U << (i / key_words - 1));
        words[i] = words[i - key_words] ^ word;
    }
    std::memcpy(keys, words.data(), sizeof words);
}

bool ask_processor() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_AES) != 0;
}

} // namespace

bool cpu_aes_supported() {
    static const bool cpu_aes_state = ask_processor();
    return cpu_aes_state;
}

void aes_instructions::expand(const std::uint8_t* key, cpu_aes_key& schedule) {
    __m128i* keys = round_keys(schedule.eK);
    if (schedule.key_length == 16) {
        expand_128<0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36>(key, keys);
    } else if (schedule.key_length == 24) {
        expand_192(key, keys);
    } else {
        expand_256<0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40>(key, keys);
    }
}

void aes_instructions::derive_decryption_keys(cpu_aes_key& schedule) {
    const int rounds = schedule.number_of_rounds;
    const __m128i* forward = round_keys(schedule.eK);
    __m128i* inverse = round_keys(schedule.dK);
    // With 10 rounds, `inverse[1]` comes from `forward[9]` and `inverse[9]` from `forward[1]`.
    // `inverse[0]` is `forward[10]` itself, already in place. The first and last keys skip the
    // transformation, as AESDEC expects.
    for (int i = 1; i < rounds; ++i) inverse[i] = _mm_aesimc_si128(forward[rounds - i]);
    inverse[rounds] = forward[0];
}

void aes_instructions::encrypt(const cpu_aes_key& schedule, const std::uint8_t* in, std::uint8_t* out) {
    const __m128i* keys = round_keys(schedule.eK);
    // The whole input is read before anything is stored, so `in` and `out` may be the same block.
    __m128i state = _mm_xor_si128(load(in), keys[0]);
    for (int i = 1; i < schedule.number_of_rounds; ++i) state = _mm_aesenc_si128(state, keys[i]);
    store(out, _mm_aesenclast_si128(state, keys[schedule.number_of_rounds]));
}

void aes_instructions::decrypt(const cpu_aes_key& schedule, const std::uint8_t* in, std::uint8_t* out) {
    const __m128i* keys = round_keys(schedule.dK);
    __m128i state = _mm_xor_si128(load(in), keys[0]);
    for (int i = 1; i < schedule.number_of_rounds; ++i) state = _mm_aesdec_si128(state, keys[i]);
    store(out, _mm_aesdeclast_si128(state, keys[schedule.number_of_rounds]));
}

} // namespace com::zentravox
