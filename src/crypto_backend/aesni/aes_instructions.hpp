#pragma once

#include <cstddef>
#include <cstdint>

namespace com::zentravox {

/// Whether the processor has the AES instructions.
bool cpu_aes_supported();

/// An expanded AES key. It points into itself, so duplicate it only through the import form of `cpu_aes_setup`.
struct cpu_aes_key {
    static constexpr std::size_t block_size = 16;
    static constexpr std::size_t max_round_keys = 29;

    cpu_aes_key() = default;
    cpu_aes_key(const cpu_aes_key&) = delete;
    cpu_aes_key& operator=(const cpu_aes_key&) = delete;

    std::int32_t number_of_rounds;
    std::int32_t key_length;
    std::uint8_t* eK; ///< The encryption round keys, aligned to a block within `storage`.
    std::uint8_t* dK; ///< The decryption round keys; the first is the last of `eK`.
    std::uint8_t storage[(max_round_keys + 1) * block_size];
};

/// The only code that executes the AES instructions.
namespace aes_instructions {

/// Fills the encryption round keys of a schedule whose head is already set.
void expand(const std::uint8_t* key, cpu_aes_key& schedule);
void derive_decryption_keys(cpu_aes_key& schedule);

void encrypt(const cpu_aes_key& schedule, const std::uint8_t* in, std::uint8_t* out);
void decrypt(const cpu_aes_key& schedule, const std::uint8_t* in, std::uint8_t* out);

} // namespace aes_instructions
} // namespace com::zentravox
