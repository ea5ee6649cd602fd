/** @file
 *  The keys that integration.hpp asks about.
 */
#ifndef ZENTRAVOX_GENERIC_KEY_HPP
#define ZENTRAVOX_GENERIC_KEY_HPP

#include <array>
#include <cstdint>

namespace com::zentravox3::ed25519 {

/** An Ed25519 public key, encoded as in RFC 8032. */
struct Public_Key_t : std::array<std::uint8_t, 32> {};

} // namespace com::zentravox3::ed25519

namespace com::zentravox3::zvxcert {

enum class Key_Type : std::int32_t { UNKNOWN = -1, FULL_ED25519 = 0 };

/** One of the 32-byte values of Ed25519, or none. */
template <typename T>
struct Generic_Key {
    constexpr Generic_Key() = default;
    constexpr explicit Generic_Key(const T& bytes) : type(Key_Type::FULL_ED25519), key(bytes) {}

    constexpr bool is_assigned() const { return type != Key_Type::UNKNOWN; }
    constexpr bool is_ed25519() const { return type == Key_Type::FULL_ED25519; }

    friend constexpr bool operator==(const Generic_Key& a, const Generic_Key& b) {
        return a.type == b.type && (!a.is_assigned() || a.key == b.key);
    }

    Key_Type type = Key_Type::UNKNOWN;
    T key{};
};

} // namespace com::zentravox3::zvxcert

#endif /* ZENTRAVOX_GENERIC_KEY_HPP */
