/*
 * Encrypts and authenticates a datagram in place with AES in EAX mode. seal() runs the key stream
 * over the payload and then stores a tag over header and ciphertext; open() recomputes that tag
 * first and decrypts only if it matches. Both build an Eax, whose constructor expands the key once
 * and derives two masks and the MAC of the nonce; that MAC both starts the counter and goes into
 * the tag.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "common/packet/protection.hpp"
#include "crypto_backend/aesni/cpu_aes.hpp"
#include "log/log.hpp"

// Every packet has a key of its own, so the set-up of the mode is most of its cost. libtomcrypt's EAX expands the key
// four times and allocates; this composition of its block cipher expands it once and allocates nothing.

namespace com::zentravox::packet {

namespace {

constexpr std::size_t block_size = 16;
using Block = std::array<std::uint8_t, block_size>;

/// `bytes` may be shorter than `target`.
void xor_into(Byte_Span target, Byte_View bytes) {
    if (bytes.size() == block_size) {
        std::uint64_t left[2];
        std::uint64_t right[2];
        std::memcpy(left, target.data(), block_size);
        std::memcpy(right, bytes.data(), block_size);
        left[0] ^= right[0];
        left[1] ^= right[1];
        std::memcpy(target.data(), left, block_size);
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) target[i] ^= bytes[i];
}

/// Multiplies by x in GF(2^128), without a branch on the secret.
Block doubled(const Block& block) {
    constexpr std::uint64_t reduction = 0x87;
    const auto high = load_big_endian<std::uint64_t>(&block[0]);
    const auto low = load_big_endian<std::uint64_t>(&block[8]);
    Block result;
    store_big_endian(&result[0], high << 1 | low >> 63);
    store_big_endian(&result[8], low << 1 ^ reduction * (high >> 63));
    return result;
}

// Counts big-endian with carry: an end of 00 ff becomes 01 00, and a block full of ff wraps to
// zero.
void increment(Block& counter) {
    for (auto byte = counter.rbegin(); byte != counter.rend() && ++*byte == 0; ++byte) {
    }
}

/// EAX under one key and nonce.
class Eax {
public:
    explicit Eax(const Key_And_Nonce& secret) {
        const int result = m_aes.setup(secret.key().data(), static_cast<int>(secret.key().size()), 0, &m_schedule);
        ZVX_ASSERT(result == CRYPT_OK);
        // The order matters: encrypted() needs the schedule, and omac() needs both masks.
        m_whole_block_mask = doubled(encrypted({}));
        m_padded_block_mask = doubled(m_whole_block_mask);
        m_nonce_mac = omac(Field::nonce, secret.nonce());
    }

    /// Encrypts or decrypts.
    void apply_key_stream(Byte_Span text) {
        // The counter starts afresh at each call, so the text has to come in one piece; a second
        // run restores it.
        for (Block counter = m_nonce_mac; !text.empty(); increment(counter)) {
            const std::size_t size = std::min(block_size, text.size());
            const Block stream = encrypted(counter);
            xor_into(text, Byte_View(stream).first(size));
            text = text.subspan(size);
        }
    }

    Block tag(Byte_View header, Byte_View ciphertext) {
        Block tag = m_nonce_mac;
        xor_into(tag, omac(Field::header, header));
        xor_into(tag, omac(Field::ciphertext, ciphertext));
        return tag;
    }

private:
    enum class Field : std::uint8_t { nonce, header, ciphertext };

    Block encrypted(const Block& block) {
        Block result;
        m_aes.ecb_encrypt(block.data(), result.data(), &m_schedule);
        return result;
    }

    /// The CMAC of a block that names the field, followed by the field.
    Block omac(Field field, Byte_View bytes) {
        Block state{};
        state.back() = static_cast<std::uint8_t>(field);
        // An empty field counts as whole, as the block that names it is then the last one.
        std::size_t last_size = block_size;
        for (; !bytes.empty(); bytes = bytes.subspan(last_size)) {
            last_size = std::min(block_size, bytes.size());
            state = encrypted(state);
            xor_into(state, bytes.first(last_size));
        }
        // For 20 bytes the rounds take 16 and 4, so the pad goes to state[4] and the padded mask
        // is used; 16 bytes take no pad and the other mask.
        if (last_size < block_size) state[last_size] ^= 0x80;
        xor_into(state, last_size < block_size ? m_padded_block_mask : m_whole_block_mask);
        return encrypted(state);
    }

    const ltc_cipher_descriptor& m_aes = aes_encryptor();
    symmetric_key m_schedule;
    Block m_whole_block_mask;
    Block m_padded_block_mask;
    Block m_nonce_mac;
};

// Views into the datagram, which must be at least as long as the sender's header. The tag is kept
// out of `header`, as it cannot cover itself.
struct Fields {
    Fields(Byte_Span datagram, Role sender)
        : tag(datagram.first(wire::tag_size)),
          header(datagram.first(wire::header_size(sender)).subspan(wire::tag_size)),
          payload(datagram.subspan(wire::header_size(sender))) {}

    Byte_Span tag;
    Byte_View header;
    Byte_Span payload;
};

} // namespace

// The same key and nonce must not seal two different datagrams, or both get the same key stream.
void seal(Byte_Span datagram, Role sender, const Key_And_Nonce& secret) {
    const Fields fields(datagram, sender);
    Eax eax(secret);
    eax.apply_key_stream(fields.payload);
    std::copy_n(eax.tag(fields.header, fields.payload).begin(), fields.tag.size(), fields.tag.begin());
}

bool open(Byte_Span datagram, Role sender, const Key_And_Nonce& secret) {
    const Fields fields(datagram, sender);
    Eax eax(secret);
    // mem_neq takes the same time wherever the bytes differ. Leaving before the key stream runs
    // keeps a refused datagram unchanged for a try with another key.
    if (mem_neq(eax.tag(fields.header, fields.payload).data(), fields.tag.data(), fields.tag.size()) != 0) return false;
    eax.apply_key_stream(fields.payload);
    return true;
}

} // namespace com::zentravox::packet
