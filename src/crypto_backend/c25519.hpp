#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// X25519 key agreement (RFC 7748).
namespace com::zentravox::voxnative_crypto::c25519 {

/// A scalar, a u-coordinate or a shared value, little-endian.
using Bytes = std::array<std::uint8_t, 32>;

inline constexpr Bytes c25519_base_x{9};

/// Writes the u-coordinate of e × q; all three are 32 bytes. A point of small order gives zeros.
void c25519_smult(std::uint8_t* result, const std::uint8_t* q, const std::uint8_t* e);

/// `count` bytes from the system's cryptographic generator.
std::string random_byte_string(int count);

/// The u-coordinate that one side of an exchange sends to the other.
class C25519_Public_Key {
public:
    C25519_Public_Key() = default;
    explicit C25519_Public_Key(const Bytes& bytes) : m_bytes(bytes) {}

    /// Throws if the text is not Base64. A length other than 32 bytes gives the zero key, so check a peer's first.
    static C25519_Public_Key from_serialized(std::string_view text);

    std::string serialized() const;
    Bytes bytes() const { return m_bytes; }

private:
    Bytes m_bytes{};
};

/// The secret scalar of one side of an exchange.
class C25519_Private_Key {
public:
    C25519_Private_Key() = default;
    explicit C25519_Private_Key(const Bytes& scalar) : m_scalar(scalar) {}

    /// A new key in clamped form.
    static C25519_Private_Key random();

    /// Throws if the text is not Base64. A length other than 32 bytes gives the zero key.
    static C25519_Private_Key from_serialized(std::string_view text);

    std::string serialized() const;
    C25519_Public_Key public_key() const;

    /// The value that both sides share.
    Bytes scalar_multiplication_with(const Bytes& point) const;
    Bytes scalar_multiplication_with(const C25519_Public_Key& peer) const;

private:
    Bytes m_scalar{};
};

/// Brings a scalar into the form that Curve25519 and Ed25519 keys have: a multiple of 8 in [2^254, 2^255).
constexpr Bytes clamped(Bytes scalar) {
    scalar.front() &= 0xF8;
    scalar.back() = static_cast<std::uint8_t>((scalar.back() & 0x3F) | 0x40);
    return scalar;
}

} // namespace com::zentravox::voxnative_crypto::c25519
