#pragma once

#include <array>
#include <cstdint>
#include <vector>

/// The little of ASN.1 DER that elliptic-curve keys and signatures need. Each kind of element has one C++ type:
/// `bool` (a BIT STRING of one bit), `std::uint32_t` and `Der_Integer` (INTEGER), `Bytes` (OCTET STRING) and
/// `Object_Identifier`.
namespace com::zentravox3::voxnative_crypto {

enum class Der_Tag : std::uint8_t {
    integer = 0x02,
    bit_string = 0x03,
    octet_string = 0x04,
    object_identifier = 0x06,
    sequence = 0x30,
};

/// An unsigned number, big-endian, with zeros on the left.
template <std::size_t Width>
using Der_Integer = std::array<std::uint8_t, Width>;

using Object_Identifier = std::vector<std::uint32_t>;

/// In a length field, the first byte of the long form; in an arc, a byte that another follows.
inline constexpr std::uint8_t der_continues = 0x80;

/// The first two arcs of an identifier share a byte, as digits to this base.
inline constexpr std::uint32_t der_first_arcs_base = 40;

} // namespace com::zentravox3::voxnative_crypto
