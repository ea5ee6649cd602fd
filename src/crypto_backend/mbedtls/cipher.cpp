/*
 * Provides AES-256 in several modes behind one cipher interface, with `make_cipher` choosing the
 * class. Block modes collect input across `process` calls, write only whole blocks, and leave the
 * remainder to `finalize`; stream modes transform every byte at once and hold nothing back.
 * Chaining values, counters and feedback live in the object, so one object handles one message,
 * fed in order. OFB and little-endian CTR are generic modes built around the ECB class.
 */
#include "crypto_backend/cipher/cipher.hpp"

#include <mbedtls/aes.h>

#include "crypto_backend/cipher/block_buffer.hpp"
#include "crypto_backend/cipher/keystream_modes.hpp"
#include "crypto_backend/cipher/pkcs7_padding.hpp"
#include "crypto_backend/mbedtls/mbedtls_error.hpp"
#include "crypto_backend/mbedtls/mbedtls_object.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

int mbedtls_operation(Cipher_Direction direction) {
    return direction == Cipher_Direction::encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
}

void require_room(std::size_t room, std::size_t needed) {
    if (room < needed) throw std::runtime_error("output_size is to small");
}

/// The key schedule for one direction.
class Aes256_Impl : public Cipher<16> {
protected:
    // Reads 32 bytes from `key`. AES needs a different schedule to decrypt a block, so the
    // direction is fixed for the life of the object.
    Aes256_Impl(Cipher_Direction direction, const std::uint8_t* key) : m_operation(mbedtls_operation(direction)) {
        constexpr unsigned key_bits = 256;
        const auto set_key = direction == Cipher_Direction::encrypt ? mbedtls_aes_setkey_enc : mbedtls_aes_setkey_dec;
        check_mbedtls(set_key(context(), key, key_bits));
    }

    // Copies 16 bytes, so the pointer must have that many behind it; callers need not keep the IV
    // afterwards.
    static Block block_at(const std::uint8_t* bytes) {
        return zentravox::Byte_Reader({bytes, block_size}).array<block_size>();
    }

    mbedtls_aes_context* context() { return m_context->get(); }
    int operation() const { return m_operation; }

private:
    using Context = Mbedtls_Object<mbedtls_aes_context, mbedtls_aes_init, mbedtls_aes_free>;

    // On the heap because `Mbedtls_Object` cannot move, while modes are moved into their wrappers.
    // Moving the pointer leaves the context at its address.
    std::unique_ptr<Context> m_context = std::make_unique<Context>();
    int m_operation;
};

/// A mode that works on whole blocks.
class Aes256_Block_Mode : public Aes256_Impl {
public:
    std::size_t process(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output,
                        std::size_t output_size) final {
        std::size_t written = 0;
        for (zentravox::Byte_View rest(input, input_size); !rest.empty();) {
            rest = m_buffer.fill_from(rest);
            // The input ran out inside a block, which waits for the next call. From an empty
            // buffer, 20 bytes write one block and keep 4; 12 more complete the second.
            if (!m_buffer.full()) break;
            // The subtraction cannot wrap, since each earlier block passed this test. If a later
            // block fails it, the earlier ones have already been written.
            require_room(output_size - written, block_size);
            process_block(m_buffer.take(), output + written);
            written += block_size;
        }
        return written;
    }

    /// An incomplete block is filled with zeros and its result cut to the same length, so it cannot be reversed.
    std::size_t finalize(std::uint8_t* output, std::size_t output_size) final {
        // Read before `take` empties the buffer, because it decides how much of the result is
        // copied.
        const std::size_t size = m_buffer.size();
        if (size == 0) return 0;
        require_room(output_size, size);
        // `process_block` writes 16 bytes, but the caller need only have room for `size`. With 5
        // bytes left over, 16 are computed and 5 copied.
        Block result;
        process_block(m_buffer.take(), result.data());
        std::copy_n(result.begin(), size, output);
        return size;
    }

    // Covers `process` and `finalize` together: with 4 bytes held and 20 coming in, `process`
    // writes 16 and `finalize` the other 8.
    std::size_t output_size(std::size_t input_size) const final { return m_buffer.size() + input_size; }

protected:
    using Aes256_Impl::Aes256_Impl;

private:
    // `output` must have room for a whole block. Blocks arrive in message order, which chaining
    // depends on.
    virtual void process_block(const Block& input, std::uint8_t* output) = 0;

    Block_Buffer<block_size> m_buffer;
};

// Blocks do not affect each other and there is no IV, which lets other modes use this class as
// their bare block function.
class Aes256_Impl_ECB final : public Aes256_Block_Mode {
public:
    Aes256_Impl_ECB(Cipher_Direction direction, const std::uint8_t* key) : Aes256_Block_Mode(direction, key) {}

private:
    void process_block(const Block& input, std::uint8_t* output) override {
        check_mbedtls(mbedtls_aes_crypt_ecb(context(), operation(), input.data(), output));
    }
};

class Aes256_Impl_CBC final : public Aes256_Block_Mode {
public:
    Aes256_Impl_CBC(Cipher_Direction direction, const std::uint8_t* key, const std::uint8_t* iv)
        : Aes256_Block_Mode(direction, key), m_chaining(block_at(iv)) {}

private:
    void process_block(const Block& input, std::uint8_t* output) override {
        check_mbedtls(
            mbedtls_aes_crypt_cbc(context(), operation(), input.size(), m_chaining.data(), input.data(), output));
    }

    // Starts as the IV. mbedtls replaces it on each call with the latest ciphertext block, written
    // or read, so separate calls chain as one long call would.
    Block m_chaining;
};

/// A mode whose output is as long as its input. In either direction it only encrypts blocks.
class Aes256_Stream_Mode : public Aes256_Impl {
public:
    std::size_t process(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output,
                        std::size_t output_size) final {
        // Tested before any byte is processed, so a buffer that is too small leaves the output and
        // the stream position untouched.
        require_room(output_size, input_size);
        process_bytes({input, input_size}, output);
        return input_size;
    }

    std::size_t finalize(std::uint8_t* /*output*/, std::size_t /*output_size*/) final { return 0; }
    std::size_t output_size(std::size_t input_size) const final { return input_size; }

protected:
    explicit Aes256_Stream_Mode(const std::uint8_t* key) : Aes256_Impl(Cipher_Direction::encrypt, key) {}

private:
    virtual void process_bytes(zentravox::Byte_View input, std::uint8_t* output) = 0;
};

class Aes256_Impl_CTR final : public Aes256_Stream_Mode {
public:
    Aes256_Impl_CTR(const std::uint8_t* key, const std::uint8_t* iv)
        : Aes256_Stream_Mode(key), m_counter(block_at(iv)) {}

private:
    void process_bytes(zentravox::Byte_View input, std::uint8_t* output) override {
        check_mbedtls(mbedtls_aes_crypt_ctr(context(), input.size(), &m_offset, m_counter.data(), m_keystream.data(),
                                            input.data(), output));
    }

    // The number of bytes of `m_keystream` already used. After 20 bytes it is 4 and the counter
    // has advanced twice, so the next call goes on inside the second block.
    std::size_t m_offset = 0;
    Block m_counter;
    Block m_keystream{};
};

class Aes256_Impl_CFB8 final : public Aes256_Stream_Mode {
public:
    // The schedule is for encryption in both directions. `direction` only tells mbedtls whether
    // the output or the input is the ciphertext to feed back.
    Aes256_Impl_CFB8(Cipher_Direction direction, const std::uint8_t* key, const std::uint8_t* iv)
        : Aes256_Stream_Mode(key), m_feedback_operation(mbedtls_operation(direction)), m_register(block_at(iv)) {}

private:
    void process_bytes(zentravox::Byte_View input, std::uint8_t* output) override {
        check_mbedtls(mbedtls_aes_crypt_cfb8(context(), m_feedback_operation, input.size(), m_register.data(),
                                             input.data(), output));
    }

    int m_feedback_operation;
    // Starts as the IV; each byte processed shifts one ciphertext byte into it.
    Block m_register;
};

// Takes the mode by value and moves it to the heap, either bare or inside the padding wrapper.
template <typename Block_Mode>
Cipher_Handle padded_if(bool padding, Cipher_Direction direction, Block_Mode mode) {
    if (padding) return std::make_unique<Pksc7_Padding<Block_Mode>>(std::move(mode), direction);
    return std::make_unique<Block_Mode>(std::move(mode));
}

} // namespace

// `padding` counts only for ECB and CBC, since the other modes need no full blocks. `iv` is not
// read for ECB.
Cipher_Handle make_cipher(const Cryptlib& /*cryptlib*/, Cipher_Direction direction, Cipher_Mode mode, bool padding,
                          const std::uint8_t* key, const std::uint8_t* iv) {
    using Ecb = Aes256_Impl_ECB;
    switch (mode) {
        case Cipher_Mode::ecb: return padded_if(padding, direction, Ecb(direction, key));
        case Cipher_Mode::cbc: return padded_if(padding, direction, Aes256_Impl_CBC(direction, key, iv));
        case Cipher_Mode::ctr: return std::make_unique<Aes256_Impl_CTR>(key, iv);
        case Cipher_Mode::ofb: return std::make_unique<Ofb_Mode<Ecb>>(Ecb(Cipher_Direction::encrypt, key), iv);
        case Cipher_Mode::cfb8: return std::make_unique<Aes256_Impl_CFB8>(direction, key, iv);
        case Cipher_Mode::ctr_little_endian:
            return std::make_unique<Ctr_Mode<Ecb, little_endian_incrementer>>(Ecb(Cipher_Direction::encrypt, key), iv);
    }
    // Reached only by a value that matches no case, such as an integer cast to the enumeration.
    throw std::logic_error("mode not implemented");
}

} // namespace com::zentravox3::voxnative_crypto
