/*
 * Makes and checks 20-byte tags that are bound to a peer's address and port, and encrypts data
 * that travels under them. Cookies and seals both go through make_tag, which authenticates the
 * address, an optional value and the data, then writes the slot into the tag, so that the tag
 * itself tells which keys can check it. Keys are renewed slot by slot: draw_keys locks one slot
 * exclusively, while the cookie and seal methods share that lock for their whole run and so work
 * with one set of keys.
 */
#include "server/net/address_cookie.hpp"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "common/encryption/random_number.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "crypto_backend/aesni/cpu_aes.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::net {

namespace {

constexpr Log_Channel logger{};
constexpr int aes_key_size = 16;

/// A message in the pieces that are joined to make it.
using Message = std::array<Byte_View, 4>;

/// The outcome of a call into libtomcrypt.
Error checked(std::string_view call, int result) {
    if (result == CRYPT_OK) return Error::ok;
    logger.error(call, result);
    return Error::failed_connection_initialization;
}

/// Fills the first 16 bytes. The last block is padded with zeros, which change nothing in the state.
void cbc_mac(const cpu_aes_key& key, const Message& message, AddressCookie& tag) {
    // The tag must come in zeroed, because the message is XORed straight into it as the chaining
    // state. Its bytes 16 to 19 are not touched.
    std::uint8_t* const state = tag.bytes.data();
    std::size_t filled = 0;
    for (const Byte_View piece : message) {
        for (const std::uint8_t byte : piece) {
            state[filled] ^= byte;
            filled = (filled + 1) % cpu_aes_key::block_size;
            if (filled == 0) aes_instructions::encrypt(key, state, state);
        }
    }
    // A message that ends on a block boundary has had its last encryption in the loop. An IPv4
    // cookie has 6 + 4 = 10 bytes and is encrypted once, here; an IPv6 cookie has 18 + 4 = 22 and
    // is encrypted once in the loop and once here.
    if (filled != 0) aes_instructions::encrypt(key, state, state);
}

Error keyed_sha1(Byte_View key, const Message& message, AddressCookie& tag) {
    hash_state state;
    const auto add = [&](Byte_View piece) {
        // An absent value is a default view without data, and libtomcrypt's argument checks may
        // refuse a null pointer.
        return piece.empty() ? Error::ok : checked("hash process ", sha1_process(&state, piece.data(), piece.size()));
    };
    if (auto error = checked("hash init ", sha1_init(&state))) return error;
    if (auto error = add(key)) return error;
    for (const Byte_View piece : message) {
        if (auto error = add(piece)) return error;
    }
    return checked("hash done ", sha1_done(&state, tag.bytes.data()));
}

// Returns 4 + 2 = 6 for IPv4 and 16 + 2 = 18 for IPv6, which just fills the caller's buffer. The
// port stays in network byte order.
int write_address(const auto& address, in_port_t port, std::uint8_t* out) {
    std::memcpy(out, &address, sizeof address);
    std::memcpy(out + sizeof address, &port, sizeof port);
    return sizeof address + sizeof port;
}

} // namespace

int sockaddrToBytes(const sockaddr& address, std::span<std::uint8_t, 18> out) {
    if (address.sa_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return write_address(v4.sin_addr, v4.sin_port, out.data());
    }
    if (address.sa_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        return write_address(v6.sin6_addr, v6.sin6_port, out.data());
    }
    logger.error("Sockaddr with invalid family ", address.sa_family);
    return -1;
}

bool AddressCookie::operator==(const AddressCookie& other) const {
    // mem_neq gives 0 for equal bytes and, unlike memcmp, does not stop at the first difference.
    return mem_neq(bytes.data(), other.bytes.data(), size) == 0;
}

AddressCookieGenerator::AddressCookieGenerator()
    : AddressCookieGenerator(cpu_aes_supported() ? Form::processor : Form::software,
                             [](Byte_Span key) { RandomNumberTSPWrapper::getRandomNumber().getRandomData(key); }) {}

AddressCookieGenerator::AddressCookieGenerator(Form form, Random_Source random)
    : m_form(form), m_random(std::move(random)) {
    // Starting from slot 0, eight rotations fill slots 1 to 7 and then 0, so each slot has keys
    // before its first use.
    for (int slot = 0; slot < slot_count; ++slot) rotate();
}

void AddressCookieGenerator::tick() {
    // With ticks alone a slot is redrawn 80 ticks after its last draw. It is the current one for
    // the first ten, so a cookie from the current slot can be checked for another 71 to 80 ticks.
    m_tick_count = (m_tick_count + 1) % ticks_per_rotation;
    if (m_tick_count == 0) rotate();
}

void AddressCookieGenerator::rotate() {
    const int next = (m_current_slot + 1) % slot_count;
    draw_keys(m_slots[static_cast<std::size_t>(next)]);
    // Published after the keys are drawn. The other way round, a cookie could be made with the
    // slot's old keys and fail its check a moment later.
    m_current_slot = next;
}

void AddressCookieGenerator::draw_keys(Slot& slot) const {
    const std::lock_guard lock(slot.mutex);
    if (m_form == Form::software) {
        m_random(slot.hash_key);
        m_random(slot.ctr_key);
        return;
    }
    std::array<std::uint8_t, 2 * aes_key_size> keys;
    m_random(keys);
    // The first 16 random bytes key the MAC and the last 16 the encryption, so the two never share
    // a key by design.
    cpu_aes_expand_key(keys.data(), aes_key_size, &slot.mac_schedule);
    cpu_aes_expand_key(keys.data() + aes_key_size, aes_key_size, &slot.ctr_schedule);
}

Error AddressCookieGenerator::makeCookie(int slot, const sockaddr& peer, std::uint32_t value,
                                         AddressCookie& cookie) const {
    const std::shared_lock lock(slot_at(slot).mutex);
    return make_tag(slot, peer, value, {}, cookie);
}

Error AddressCookieGenerator::sealData(int slot, const sockaddr& peer, const Sealed& data, AddressCookie& tag) const {
    const std::shared_lock lock(slot_at(slot).mutex);
    // Encryption comes first because the tag covers the encrypted secret. If the tag then fails,
    // the secret is left encrypted.
    if (auto error = apply_keystream(slot, data, true)) return error;
    return make_tag(slot, peer, std::nullopt, data, tag);
}

Error AddressCookieGenerator::openData(int slot, const sockaddr& peer, const Sealed& data,
                                       const AddressCookie& tag) const {
    const std::shared_lock lock(slot_at(slot).mutex);
    AddressCookie expected;
    if (auto error = make_tag(slot, peer, std::nullopt, data, expected)) return error;
    // Compared before anything is decrypted, so a wrong tag leaves the secret as it came. The slot
    // bits count too: the tag must carry the same slot that the caller passes.
    if (expected != tag) return Error::failed_connection_initialization;
    return apply_keystream(slot, data, false);
}

Error AddressCookieGenerator::make_tag(int slot, const sockaddr& peer, std::optional<std::uint32_t> value,
                                       const Sealed& data, AddressCookie& tag) const {
    std::array<std::uint8_t, 18> address;
    const int address_size = sockaddrToBytes(peer, address);
    if (address_size < 0) return Error::failed_connection_initialization;
    std::array<std::uint8_t, sizeof *value> value_buffer;
    store_little_endian(value_buffer.data(), value.value_or(0));
    const Byte_View value_bytes = value ? value_buffer : Byte_View();
    const Message message{Byte_View(address).first(static_cast<std::size_t>(address_size)), value_bytes, data.plain,
                          data.secret};

    tag = {};
    if (m_form == Form::processor) {
        cbc_mac(slot_at(slot).mac_schedule, message, tag);
    } else if (auto error = keyed_sha1(slot_at(slot).hash_key, message, tag)) {
        return error;
    }
    // The value takes the place of the last four bytes, where value() reads it back; it was
    // authenticated above as part of the message. Without a value nothing is copied.
    std::ranges::copy(value_bytes, &tag.bytes[AddressCookie::value_offset]);
    // The slot must be 0 to 7, or it would spill into the other bits. With a first byte of 0xAB
    // and slot 5, 0xAB & 0xF8 is 0xA8, and the result is 0xAD.
    tag.bytes[0] = static_cast<std::uint8_t>((tag.bytes[0] & ~AddressCookie::slot_mask) | slot);
    return Error::ok;
}

Error AddressCookieGenerator::apply_keystream(int slot, const Sealed& data, bool encrypt) const {
    if (data.secret.empty()) return Error::ok;
    const Slot& keys = slot_at(slot);
    const bool is_expanded = m_form == Form::processor;
    // The processor form hands over its expanded schedule in place of a raw key; the special
    // length passed to ctr_start marks it as such.
    const auto* key = is_expanded ? reinterpret_cast<const std::uint8_t*>(&keys.ctr_schedule) : keys.ctr_key.data();
    symmetric_CTR ctr;
    // The IV is where the counter starts, so two seals under one slot's keys need different IVs,
    // or they share a keystream.
    const int started =
        ctr_start(initialize_tomcrypt().rijndael, data.iv.data(), key,
                  is_expanded ? cpu_aes_import_key_length : aes_key_size, 0, CTR_COUNTER_LITTLE_ENDIAN, &ctr);
    if (auto error = checked("ctr_start ", started)) return error;

    std::uint8_t* const text = data.secret.data();
    return encrypt ? checked("ctr_encrypt ", ctr_encrypt(text, text, data.secret.size(), &ctr))
                   : checked("ctr_decrypt ", ctr_decrypt(text, text, data.secret.size(), &ctr));
}

} // namespace com::zentravox::server::net
