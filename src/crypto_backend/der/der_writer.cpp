#include "crypto_backend/der/der_writer.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace com::zentravox3::voxnative_crypto {
namespace {

using zentravox::Byte_View;
using zentravox::Byte_Writer;
using zentravox::Bytes;

constexpr std::uint8_t top_bit = 0x80;

template <std::unsigned_integral T>
Der_Integer<sizeof(T)> digits_of(T value) {
    Der_Integer<sizeof(T)> digits;
    zentravox::store_big_endian(digits.data(), value);
    return digits;
}

Byte_View without_leading_zeros(Byte_View digits) {
    return {std::ranges::find_if(digits, [](std::uint8_t digit) { return digit != 0; }), digits.end()};
}

/// Base 128, most significant digit first.
void write_arc(Bytes& out, std::uint32_t arc) {
    for (int shift = (static_cast<int>(std::bit_width(arc)) - 1) / 7 * 7; shift > 0; shift -= 7) {
        out.push_back(static_cast<std::uint8_t>(arc >> shift | der_continues));
    }
    out.push_back(static_cast<std::uint8_t>(arc % der_continues));
}

} // namespace

void der_write_length(Bytes& out, std::size_t length) {
    if (length < der_continues) return out.push_back(static_cast<std::uint8_t>(length));
    const auto all_digits = digits_of(length);
    const Byte_View digits = without_leading_zeros(all_digits);
    Byte_Writer(out).byte(static_cast<std::uint8_t>(der_continues | digits.size())).bytes(digits);
}

void der_write_element(Bytes& out, Der_Tag tag, Byte_View content) {
    out.push_back(static_cast<std::uint8_t>(tag));
    der_write_length(out, content.size());
    Byte_Writer(out).bytes(content);
}

void der_write_integer(Bytes& out, std::uint32_t value) {
    der_write_integer(out, digits_of(value));
}

void der_write_integer(Bytes& out, Byte_View big_endian) {
    const Byte_View digits = without_leading_zeros(big_endian);
    Bytes content;
    if (digits.empty() || (digits.front() & top_bit) != 0) content.push_back(0);
    Byte_Writer(content).bytes(digits);
    der_write_element(out, Der_Tag::integer, content);
}

void der_write_bit(Bytes& out, bool value) {
    constexpr std::uint8_t unused_bits = 7;
    der_write_element(out, Der_Tag::bit_string, std::array{unused_bits, value ? top_bit : std::uint8_t{0}});
}

void der_write_octet_string(Bytes& out, Byte_View value) {
    der_write_element(out, Der_Tag::octet_string, value);
}

void der_write_object_identifier(Bytes& out, std::span<const std::uint32_t> arcs) {
    if (arcs.size() < 2 || std::uint64_t{arcs[0]} * der_first_arcs_base + arcs[1] >= der_continues) {
        throw std::invalid_argument("unsupported object identifier");
    }
    Bytes content;
    write_arc(content, arcs[0] * der_first_arcs_base + arcs[1]);
    for (const std::uint32_t arc : arcs.subspan(2)) write_arc(content, arc);
    der_write_element(out, Der_Tag::object_identifier, content);
}

} // namespace com::zentravox3::voxnative_crypto
