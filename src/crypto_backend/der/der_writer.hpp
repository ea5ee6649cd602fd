#pragma once

#include <optional>

#include "base/bytes.hpp"
#include "crypto_backend/der/der.hpp"

// Each writer appends the shortest encoding of its element to `out`.
namespace com::zentravox3::voxnative_crypto {

void der_write_length(zentravox::Bytes& out, std::size_t length);
void der_write_element(zentravox::Bytes& out, Der_Tag tag, zentravox::Byte_View content);

void der_write_integer(zentravox::Bytes& out, std::uint32_t value);
void der_write_integer(zentravox::Bytes& out, zentravox::Byte_View big_endian);
void der_write_bit(zentravox::Bytes& out, bool value);
void der_write_octet_string(zentravox::Bytes& out, zentravox::Byte_View value);

/// Throws std::invalid_argument unless there are two first arcs that fit one byte.
void der_write_object_identifier(zentravox::Bytes& out, std::span<const std::uint32_t> arcs);

/// Gathers the members of one SEQUENCE.
class Der_Sequence_Writer {
public:
    void write(bool value) { der_write_bit(m_content, value); }
    void write(std::uint32_t value) { der_write_integer(m_content, value); }
    void write(const zentravox::Bytes& value) { der_write_octet_string(m_content, value); }
    void write(const Object_Identifier& value) { der_write_object_identifier(m_content, value); }

    template <std::size_t Width>
    void write(const Der_Integer<Width>& value) {
        der_write_integer(m_content, value);
    }

    template <typename Member>
    void write(const std::optional<Member>& value) {
        if (value) write(*value);
    }

    void finish(zentravox::Bytes& out) const { der_write_element(out, Der_Tag::sequence, m_content); }

private:
    zentravox::Bytes m_content;
};

template <typename... Members>
void der_write_sequence(zentravox::Bytes& out, const Members&... members) {
    Der_Sequence_Writer writer;
    (writer.write(members), ...);
    writer.finish(out);
}

} // namespace com::zentravox3::voxnative_crypto
