#include "crypto_backend/der/der_reader.hpp"

#include <algorithm>
#include <stdexcept>

#include "strings/concat.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

using zentravox::Byte_View;
using zentravox::concat;

constexpr std::uint8_t top_bit = 0x80;
constexpr std::uint8_t reserved_length_byte = 0xFF;
constexpr std::size_t min_header_size = 2;
constexpr std::array<std::uint8_t, 2> end_of_content{};

void require_bytes(Der_Position position, std::size_t count) {
    if (position.size() < count) throw_der_error("data is truncated");
}

[[noreturn]] void throw_too_large(std::size_t width) {
    throw_der_error(concat("number is to large to fit into a ", 8 * width, "bit unsigned integer"));
}

Der_Header read_header_of(Der_Tag expected, Der_Position position) {
    const Der_Header header = der_read_header(position);
    if (header.tag != expected) throw_der_error(concat("expected type ", expected, " but got ", header.tag));
    return header;
}

struct Primitive {
    Byte_View content;
    Der_Position after;
};

Primitive read_primitive(Der_Tag tag, Der_Position position) {
    const Der_Header header = read_header_of(tag, position);
    if (header.length == der_indefinite_length) {
        throw_der_error(concat("indefinite form for type ", tag, " is not supported"));
    }
    const auto length = static_cast<std::size_t>(header.length);
    return {header.content.first(length), header.content.subspan(length)};
}

/// Base 128, most significant digit first.
Byte_View read_arc(Byte_View digits, std::uint32_t& arc) {
    for (bool continues = true; continues; digits = digits.subspan(1)) {
        require_bytes(digits, 1);
        if (arc > UINT32_MAX >> 7) throw_too_large(sizeof arc);
        arc = arc << 7 | (digits.front() & ~unsigned{der_continues});
        continues = (digits.front() & der_continues) != 0;
    }
    return digits;
}

} // namespace

void throw_der_error(std::string_view detail) {
    throw std::runtime_error(concat("invalid formated DER: ", detail));
}

Der_Length der_read_length(Der_Position position) {
    require_bytes(position, 1);
    const std::uint8_t first = position.front();
    position = position.subspan(1);
    if (first < der_continues) return {position, first};
    if (first == der_continues) return {position, der_indefinite_length};
    if (first == reserved_length_byte) throw_der_error("invalid size of length field");

    const std::size_t size = first - der_continues;
    std::uint32_t length = 0;
    if (size > sizeof length) throw std::logic_error(concat(size, " bytes long length fields are not supported"));
    require_bytes(position, size);
    for (const std::uint8_t digit : position.first(size)) length = length << 8 | digit;
    if (length > INT32_MAX) throw std::logic_error("length is too large");
    return {position.subspan(size), static_cast<std::int32_t>(length)};
}

Der_Header der_read_header(Der_Position position) {
    require_bytes(position, min_header_size);
    const auto [content, length] = der_read_length(position.subspan(1));
    require_bytes(content, length == der_indefinite_length ? end_of_content.size() : static_cast<std::size_t>(length));
    return {content, static_cast<Der_Tag>(position.front()), length};
}

Der_Position der_read_integer(Der_Position position, zentravox::Byte_Span value) {
    auto [digits, after] = read_primitive(Der_Tag::integer, position);
    if (digits.size() > value.size()) {
        const Byte_View excess = digits.first(digits.size() - value.size());
        if (std::ranges::any_of(excess, [](std::uint8_t digit) { return digit != 0; })) throw_too_large(value.size());
        digits = digits.last(value.size());
    } else if (!digits.empty() && (digits.front() & top_bit) != 0) {
        throw_der_error("signed numbers are not supported");
    }
    std::ranges::fill(value, 0);
    std::ranges::copy_backward(digits, value.end());
    return after;
}

Der_Position der_read_integer(Der_Position position, std::uint32_t& value) {
    Der_Integer<sizeof value> digits;
    const Der_Position after = der_read_integer(position, digits);
    value = zentravox::load_big_endian<std::uint32_t>(digits.data());
    return after;
}

Der_Position der_read_bit(Der_Position position, bool& value) {
    constexpr std::size_t bit_count = 1;
    const auto [content, after] = read_primitive(Der_Tag::bit_string, position);
    if (content.empty()) throw_der_error("BIT-STRING has length of 0");
    const std::size_t unused_bits = content.front();
    if (content.size() < 2 || content.size() != (unused_bits + bit_count) / 8 + 1) {
        throw_der_error(concat("BIT STRING does not contain ", bit_count, "bits"));
    }
    value = (content[1] & top_bit) != 0;
    return after;
}

Der_Position der_read_octet_string(Der_Position position, zentravox::Bytes& value) {
    const auto [content, after] = read_primitive(Der_Tag::octet_string, position);
    if (content.empty()) throw_der_error("OCTET STRING has length of 0");
    zentravox::Byte_Writer(value).bytes(content);
    return after;
}

Der_Position der_read_object_identifier(Der_Position position, Object_Identifier& value) {
    const auto [content, after] = read_primitive(Der_Tag::object_identifier, position);
    if (content.empty()) throw_der_error("OBJECT IDENTIFIER has length of 0");
    Object_Identifier arcs{content.front() / der_first_arcs_base, content.front() % der_first_arcs_base};
    for (Byte_View rest = content.subspan(1); !rest.empty();) rest = read_arc(rest, arcs.emplace_back());
    value = std::move(arcs);
    return after;
}

Der_Sequence_Reader::Der_Sequence_Reader(Der_Position position)
    : m_header(read_header_of(Der_Tag::sequence, position)), m_position(m_header.content) {}

bool Der_Sequence_Reader::has_more() const {
    if (m_header.length != der_indefinite_length) return consumed() < m_header.length;
    return !m_position.empty() && m_position.front() != end_of_content.front();
}

Der_Position Der_Sequence_Reader::finish() const {
    if (m_header.length != der_indefinite_length) {
        if (consumed() != m_header.length) throw_der_error("invalid SEQUENCE length");
        return m_position;
    }
    require_bytes(m_position, end_of_content.size());
    if (!std::ranges::equal(m_position.first(end_of_content.size()), end_of_content)) {
        throw_der_error("End-Of-Content not found");
    }
    return m_position.subspan(end_of_content.size());
}

} // namespace com::zentravox3::voxnative_crypto
