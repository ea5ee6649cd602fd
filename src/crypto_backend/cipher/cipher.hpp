#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "crypto_backend/cryptlib.hpp"

namespace com::zentravox3::voxnative_crypto {

/// Encrypts or decrypts one stream: `process` any number of times, then `finalize` once.
///
/// Too little room in `output` and bad padding throw, after which the object is of no further use.
template <std::size_t Block_Size>
class Cipher {
public:
    static constexpr std::size_t block_size = Block_Size;
    using Block = std::array<std::uint8_t, Block_Size>;

    virtual ~Cipher() = default;

    /// Returns the bytes written. A block mode keeps an incomplete block back, so its buffers must not overlap.
    virtual std::size_t process(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output,
                                std::size_t output_size) = 0;

    /// Writes what was kept back, and returns its size.
    virtual std::size_t finalize(std::uint8_t* output, std::size_t output_size) = 0;

    /// The most that `process` of so much input and then `finalize` write together.
    virtual std::size_t output_size(std::size_t input_size) const = 0;
};

using Cipher_Handle = std::unique_ptr<Cipher<16>>;

enum class Cipher_Direction { encrypt = 0, decrypt = 1 };

enum class Cipher_Mode : unsigned {
    ecb = 0,
    cbc = 1,
    ctr = 2, ///< The counter is a big-endian number.
    ofb = 3,
    cfb8 = 4,
    ctr_little_endian = 5,
};

/// Whether the mode's output is always as long as its input.
constexpr bool is_stream_mode(Cipher_Mode mode) {
    return mode >= Cipher_Mode::ctr && mode <= Cipher_Mode::ctr_little_endian;
}

/// AES-256 from the backend. `key` has 32 bytes and `iv` 16; ECB needs none. `padding` (PKCS#7) is for ECB and CBC.
/// Throws std::logic_error for an unknown mode.
Cipher_Handle make_cipher(const Cryptlib& cryptlib, Cipher_Direction direction, Cipher_Mode mode, bool padding,
                          const std::uint8_t* key, const std::uint8_t* iv);

} // namespace com::zentravox3::voxnative_crypto
