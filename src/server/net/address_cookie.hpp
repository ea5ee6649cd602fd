#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>

#include "base/bytes.hpp"
#include "common/errors/error.hpp"
#include "crypto_backend/aesni/aes_instructions.hpp"

struct sockaddr;

namespace com::zentravox::server::net {

/// Writes the address and then the port, as they travel. Returns their size, or -1 for a family other than IP.
int sockaddrToBytes(const sockaddr& address, std::span<std::uint8_t, 18> out);

/// A tag that only this process can make, bound to a peer's address and port.
struct AddressCookie {
    static constexpr std::size_t size = 20;
    static constexpr std::size_t value_offset = 16;
    static constexpr std::uint8_t slot_mask = 0x07;

    int slot() const { return bytes[0] & slot_mask; }
    std::uint32_t value() const { return load_little_endian<std::uint32_t>(&bytes[value_offset]); }

    /// Takes the same time wherever the two differ.
    bool operator==(const AddressCookie& other) const;

    std::array<std::uint8_t, size> bytes{};
};

/// Lets a server hand something to a peer and trust it when it comes back, without remembering anything meanwhile.
///
/// The keys lie in a ring of slots, of which every tenth tick renews one. One thread ticks; any may do the rest.
/// Every failure is `failed_connection_initialization`.
class AddressCookieGenerator {
public:
    static constexpr int slot_count = AddressCookie::slot_mask + 1;
    static constexpr int ticks_per_rotation = 10;

    /// How tags are made: a CBC-MAC on the processor's AES instructions, or a keyed SHA-1.
    enum class Form { processor, software };

    using Iv = std::array<std::uint8_t, 16>;
    using Random_Source = std::function<void(Byte_Span)>;

    /// What a seal protects. The tag covers all but the IV.
    struct Sealed {
        Byte_View plain; ///< Stays readable.
        Byte_Span secret;
        Iv iv;
    };

    /// In the fastest form, with keys from the calling thread's generator.
    AddressCookieGenerator();
    AddressCookieGenerator(Form form, Random_Source random);

    int currentSlot() const { return m_current_slot; }
    void tick();
    void rotate();

    /// To check a cookie, make it again from its own slot and value.
    Error makeCookie(int slot, const sockaddr& peer, std::uint32_t value, AddressCookie& cookie) const;

    /// Encrypts the secret in place.
    Error sealData(int slot, const sockaddr& peer, const Sealed& data, AddressCookie& tag) const;

    /// Decrypts the secret in place, if the tag is right.
    Error openData(int slot, const sockaddr& peer, const Sealed& data, const AddressCookie& tag) const;

private:
    struct Slot {
        mutable std::shared_mutex mutex;

        // The processor form's keys, and those of the software form.
        cpu_aes_key mac_schedule;
        cpu_aes_key ctr_schedule;
        std::array<std::uint8_t, 10> hash_key;
        std::array<std::uint8_t, 16> ctr_key;
    };

    const Slot& slot_at(int slot) const { return m_slots[static_cast<std::size_t>(slot) % slot_count]; }
    void draw_keys(Slot& slot) const;

    // These need the slot's lock.
    Error make_tag(int slot, const sockaddr& peer, std::optional<std::uint32_t> value, const Sealed& data,
                   AddressCookie& tag) const;
    Error apply_keystream(int slot, const Sealed& data, bool encrypt) const;

    const Form m_form;
    const Random_Source m_random;
    std::array<Slot, slot_count> m_slots;
    std::atomic<int> m_current_slot = 0;
    int m_tick_count = 0;
};

} // namespace com::zentravox::server::net
