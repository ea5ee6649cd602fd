#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.hpp"
#include "crypto_backend/der/der.hpp"

// Each reader takes a position, which is all the input that is left, and returns the position after its element.
// They accept padded length fields, empty INTEGERs and SEQUENCEs of indefinite length. Other faults throw:
// std::logic_error for a length that is too large to handle, else std::runtime_error.
namespace com::zentravox3::voxnative_crypto {

using Der_Position = zentravox::Byte_View;

inline constexpr std::int32_t der_indefinite_length = -1;

struct Der_Length {
    Der_Position after;
    std::int32_t length;
};

/// The input holds at least `length` bytes from `content` on.
struct Der_Header {
    Der_Position content;
    Der_Tag tag;
    std::int32_t length;
};

[[noreturn]] void throw_der_error(std::string_view detail);

Der_Length der_read_length(Der_Position position);
Der_Header der_read_header(Der_Position position);

Der_Position der_read_integer(Der_Position position, std::uint32_t& value);

/// Fills all of `value`, whose size is the greatest width accepted.
Der_Position der_read_integer(Der_Position position, zentravox::Byte_Span value);

Der_Position der_read_bit(Der_Position position, bool& value);

/// Appends to `value`.
Der_Position der_read_octet_string(Der_Position position, zentravox::Bytes& value);

Der_Position der_read_object_identifier(Der_Position position, Object_Identifier& value);

/// Walks the members of one SEQUENCE.
class Der_Sequence_Reader {
public:
    explicit Der_Sequence_Reader(Der_Position position);

    void read(bool& value) { m_position = der_read_bit(m_position, value); }
    void read(std::uint32_t& value) { m_position = der_read_integer(m_position, value); }
    void read(zentravox::Bytes& value) { m_position = der_read_octet_string(m_position, value); }
    void read(Object_Identifier& value) { m_position = der_read_object_identifier(m_position, value); }

    template <std::size_t Width>
    void read(Der_Integer<Width>& value) {
        m_position = der_read_integer(m_position, value);
    }

    /// A last member that may be missing.
    template <typename Member>
    void read(std::optional<Member>& value) {
        if (has_more()) read(value.emplace());
    }

    /// Checks that the members filled the SEQUENCE, and returns the position after it.
    Der_Position finish() const;

private:
    bool has_more() const;
    std::ptrdiff_t consumed() const { return m_position.data() - m_header.content.data(); }

    Der_Header m_header;
    Der_Position m_position;
};

template <typename... Members>
Der_Position der_read_sequence(Der_Position position, Members&... members) {
    Der_Sequence_Reader reader(position);
    (reader.read(members), ...);
    return reader.finish();
}

} // namespace com::zentravox3::voxnative_crypto
