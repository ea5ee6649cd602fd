#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "crypto_backend/cipher/cipher.hpp"

// Stream modes over any backend's ECB encryption. Each encrypts and decrypts alike.
namespace com::zentravox3::voxnative_crypto {

/// `result` may be either operand.
inline void xor_bytes(const std::uint8_t* left, const std::uint8_t* right, std::uint8_t* result, std::size_t count) {
    std::transform(left, left + count, right, result, std::bit_xor<std::uint8_t>());
}

/// XORs its input with the encryptions of a series of blocks, of which the first is the IV.
template <typename Ecb>
class Keystream_Mode : public Cipher<Ecb::block_size> {
public:
    using Block = typename Ecb::Block;

    std::size_t process(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output,
                        std::size_t output_size) final {
        if (output_size < input_size) throw std::invalid_argument("output_size is too small");
        for (std::size_t done = 0; done < input_size;) {
            if (m_position == m_keystream.size()) {
                advance(m_source, m_keystream);
                generate_keystream();
            }
            const std::size_t count = std::min(input_size - done, m_keystream.size() - m_position);
            xor_bytes(input + done, &m_keystream[m_position], output + done, count);
            m_position += count;
            done += count;
        }
        return input_size;
    }

    std::size_t finalize(std::uint8_t* /*output*/, std::size_t /*output_size*/) final { return 0; }
    std::size_t output_size(std::size_t input_size) const final { return input_size; }

protected:
    Keystream_Mode(Ecb ecb, const std::uint8_t* iv, const char* failure) : m_ecb(std::move(ecb)), m_failure(failure) {
        std::copy_n(iv, m_source.size(), m_source.begin());
        generate_keystream();
    }

private:
    /// Turns `source`, whose encryption is `keystream`, into the next block of the series.
    virtual void advance(Block& source, const Block& keystream) = 0;

    void generate_keystream() {
        const auto written = m_ecb.process(m_source.data(), m_source.size(), m_keystream.data(), m_keystream.size());
        if (written != m_keystream.size()) throw std::runtime_error(m_failure);
        m_position = 0;
    }

    Ecb m_ecb;
    const char* m_failure;
    Block m_source;
    Block m_keystream;
    std::size_t m_position = 0;
};

/// Adds one to a counter whose first byte is the least significant.
struct little_endian_incrementer {
    template <std::size_t Size>
    void operator()(std::array<std::uint8_t, Size>& counter) const {
        for (std::uint8_t& digit : counter) {
            if (++digit != 0) return;
        }
    }
};

/// Counter mode.
template <typename Ecb, typename Incrementer>
class Ctr_Mode final : public Keystream_Mode<Ecb> {
public:
    Ctr_Mode(Ecb ecb, const std::uint8_t* iv)
        : Keystream_Mode<Ecb>(std::move(ecb), iv, "failed generating ctr using ecb") {}

private:
    using Block = typename Ecb::Block;
    void advance(Block& counter, const Block& /*keystream*/) override { Incrementer()(counter); }
};

/// Output feedback mode.
template <typename Ecb>
class Ofb_Mode final : public Keystream_Mode<Ecb> {
public:
    Ofb_Mode(Ecb ecb, const std::uint8_t* iv) : Keystream_Mode<Ecb>(std::move(ecb), iv, "failed generating next iv") {}

private:
    using Block = typename Ecb::Block;
    void advance(Block& feedback, const Block& keystream) override { feedback = keystream; }
};

} // namespace com::zentravox3::voxnative_crypto
