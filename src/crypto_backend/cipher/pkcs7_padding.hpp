#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "crypto_backend/cipher/block_buffer.hpp"
#include "crypto_backend/cipher/cipher.hpp"

namespace com::zentravox3::voxnative_crypto {

/// Adds PKCS#7 padding before a block mode encrypts, or removes it after the mode has decrypted.
template <typename Block_Mode>
class Pksc7_Padding final : public Cipher<Block_Mode::block_size> {
public:
    static constexpr std::size_t block_size = Block_Mode::block_size;

    Pksc7_Padding(Block_Mode inner, Cipher_Direction direction)
        : m_inner(std::move(inner)), m_encrypting(direction == Cipher_Direction::encrypt) {}

    /// A whole block waits for more input, because the last one holds the padding.
    std::size_t process(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output,
                        std::size_t output_size) override {
        std::size_t written = 0;
        for (zentravox::Byte_View rest(input, input_size); !rest.empty(); rest = m_pending.fill_from(rest)) {
            if (m_pending.full()) written += pass_on({output + written, output_size - written});
        }
        return written;
    }

    std::size_t finalize(std::uint8_t* output, std::size_t output_size) override {
        return m_encrypting ? add_padding({output, output_size}) : remove_padding({output, output_size});
    }

    std::size_t output_size(std::size_t input_size) const override {
        const std::size_t total = m_pending.size() + input_size;
        return m_encrypting ? (total / block_size + 1) * block_size : total;
    }

private:
    /// Pads the pending bytes, unless they are a whole block, and runs them through the mode.
    std::size_t pass_on(zentravox::Byte_Span output) {
        const auto block = m_pending.take(static_cast<std::uint8_t>(block_size - m_pending.size()));
        return m_inner.process(block.data(), block.size(), output.data(), output.size());
    }

    std::size_t add_padding(zentravox::Byte_Span output) {
        const std::size_t written = m_pending.full() ? pass_on(output) : 0;
        return written + pass_on(output.subspan(written));
    }

    /// Lenient: only the last byte is examined, and 0 removes nothing.
    std::size_t remove_padding(zentravox::Byte_Span output) {
        if (m_pending.size() == 0) return 0;
        if (!m_pending.full()) throw std::logic_error("input must be a multiple of BlockSize");
        typename Block_Mode::Block last;
        if (pass_on(last) != block_size) throw std::logic_error("failed to process last block");
        if (last.back() > block_size) throw std::logic_error("invalid padding");
        const std::size_t size = block_size - last.back();
        if (output.size() < size) throw std::logic_error("output_size is too small");
        std::copy_n(last.begin(), size, output.begin());
        return size;
    }

    Block_Mode m_inner;
    bool m_encrypting;
    Block_Buffer<block_size> m_pending;
};

} // namespace com::zentravox3::voxnative_crypto
