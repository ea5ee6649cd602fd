#pragma once

#include <utility>

#include "base/bytes.hpp"
#include "crypto_backend/cipher/cipher.hpp"

namespace com::zentravox3::voxnative_crypto {

/// Drives a cipher into a growing byte vector.
class Cipher_Stream {
public:
    explicit Cipher_Stream(Cipher_Handle cipher) : m_cipher(std::move(cipher)) {}

    void update(zentravox::Byte_View input) {
        const auto room = make_room(input.size());
        m_used += m_cipher->process(input.data(), input.size(), room.data(), room.size());
    }

    /// Finalizes the cipher and hands out all that it wrote.
    zentravox::Bytes finish() {
        const auto room = make_room(0);
        m_used += m_cipher->finalize(room.data(), room.size());
        m_output.resize(std::exchange(m_used, 0));
        return std::exchange(m_output, {});
    }

private:
    zentravox::Byte_Span make_room(std::size_t input_size) {
        m_output.resize(m_used + m_cipher->output_size(input_size));
        return zentravox::Byte_Span(m_output).subspan(m_used);
    }

    Cipher_Handle m_cipher;
    zentravox::Bytes m_output;
    std::size_t m_used = 0;
};

} // namespace com::zentravox3::voxnative_crypto
