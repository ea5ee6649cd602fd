// The serialized form, numbers big-endian:
//   key type (1) | point (32) | type (1) | valid from (4) | valid to (4) | the type's fields
#include "common/encryption/certificates/certificate.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace com::zentravox3::zvxcert {
namespace {

using zentravox::Byte_Reader;
using zentravox::Byte_View;
using enum Certificate_Type;

constexpr std::size_t max_certificate_size = 128;
constexpr std::size_t max_name_size = 64;
constexpr std::size_t hashed_data_offset = 1 + sizeof(Implicit_Cert_t);

struct Type_Layout {
    Certificate_Type type;
    const char* text;
    bool has_name;
};

constexpr std::array type_layouts{
    Type_Layout{INTERMEDIATE, "INTERMEDIATE", true},
    Type_Layout{WEBSITE, "WEBSITE", true},
    Type_Layout{ZVX_SERVER, "ZVX_SERVER", true},
    Type_Layout{CODE, "CODE", true},
    Type_Layout{TOKEN, "TOKEN", false},
    Type_Layout{MYZVID_SIGN, "MYZVID_SIGN", false},
    Type_Layout{UPDATER, "UPDATER", false},
    Type_Layout{EPHEMERAL_KEY, "EPHEMERAL_KEY", false},
};

const Type_Layout* find_layout(Certificate_Type type) {
    const auto found = std::ranges::find(type_layouts, type, &Type_Layout::type);
    return found != type_layouts.end() ? &*found : nullptr;
}

ErrorCode read_head(Byte_Reader& reader, Certificate& certificate) {
    if (static_cast<Key_Type>(reader.byte()) != Key_Type::FULL_ED25519) return INVALID_KEY;
    certificate.certificate_key = Generic_Key(Implicit_Cert_t{reader.array<sizeof(Implicit_Cert_t)>()});
    certificate.cert_type = static_cast<Certificate_Type>(reader.byte());
    if (!is_known_type(certificate.cert_type)) return INVALID;
    certificate.valid_from = earliest_time + reader.big_endian<std::uint32_t>();
    certificate.valid_to = earliest_time + reader.big_endian<std::uint32_t>();
    // Up to here, the zeros that a reader yields beyond its end are acceptable values.
    if (!reader.ok()) return READ_BEYOND_EOF;
    return certificate.valid_from <= certificate.valid_to ? OK : INVALID_DATE;
}

ErrorCode read_name(Byte_Reader& reader, std::size_t offset, std::string& name) {
    for (; offset < max_certificate_size; ++offset) {
        const auto character = static_cast<char>(reader.byte());
        if (!reader.ok()) return READ_BEYOND_EOF;
        if (character == '\0') return OK;
        name.push_back(character);
    }
    return INVALID;
}

bool is_continuation_byte(char character) {
    return (static_cast<unsigned char>(character) & 0xC0) == 0x80;
}

} // namespace

bool is_known_type(Certificate_Type type) {
    return find_layout(type) != nullptr;
}

const char* certificate_type_str(Certificate_Type type) {
    return is_known_type(type) ? find_layout(type)->text : "Unknown Certificate type";
}

const char* certificate_sign_option_str(Certificate_Sign_Option option) {
    return is_known_type(option) && sign_option_bit(option) != 0 ? find_layout(option)->text : "Unknown Sign Option";
}

Byte_View Certificate::hashed_data() const {
    return Byte_View(raw).subspan(hashed_data_offset);
}

bool Certificate::lies_within(const Certificate& parent) const {
    return valid_from >= parent.valid_from && valid_to <= parent.valid_to;
}

bool Certificate::may_issue(Certificate_Type type) const {
    return type == EPHEMERAL_KEY || (cert_type == INTERMEDIATE && (sign_options & sign_option_bit(type)) != 0);
}

ErrorCode read_certificate(Byte_View data, Certificate& certificate) {
    certificate = {};
    Byte_Reader reader(data);
    const auto offset = [&] { return data.size() - reader.remaining(); };

    if (const auto error = read_head(reader, certificate)) return error;
    if (certificate.cert_type == INTERMEDIATE) certificate.sign_options = reader.big_endian<std::uint32_t>();
    if (certificate.cert_type == ZVX_SERVER) {
        certificate.server_byte = reader.byte();
        certificate.server_word = reader.big_endian<std::uint32_t>();
    }
    if (!reader.ok()) return READ_BEYOND_EOF;
    if (find_layout(certificate.cert_type)->has_name) {
        if (const auto error = read_name(reader, offset(), certificate.name)) return error;
    }
    certificate.raw = zentravox::to_bytes(data.first(offset()));
    return OK;
}

zentravox::Bytes write_certificate(const Certificate& certificate) {
    zentravox::Bytes raw;
    raw.reserve(max_certificate_size);
    zentravox::Byte_Writer writer(raw);
    writer.byte(static_cast<std::uint8_t>(Key_Type::FULL_ED25519))
        .bytes(certificate.certificate_key.key)
        .byte(static_cast<std::uint8_t>(certificate.cert_type))
        .big_endian(static_cast<std::uint32_t>(certificate.valid_from - earliest_time))
        .big_endian(static_cast<std::uint32_t>(certificate.valid_to - earliest_time));
    if (certificate.cert_type == INTERMEDIATE) writer.big_endian(certificate.sign_options);
    if (certificate.cert_type == ZVX_SERVER) writer.byte(certificate.server_byte).big_endian(certificate.server_word);
    if (find_layout(certificate.cert_type)->has_name) {
        const std::size_t size = get_write_string_length(certificate.name.c_str(), max_name_size);
        writer.bytes(zentravox::bytes_of(certificate.name).first(size - 1)).byte(0);
    }
    return raw;
}

std::size_t get_write_string_length(const char* text, std::size_t max) {
    const std::size_t room = std::min<std::size_t>(max, UINT8_MAX);
    const std::size_t whole = std::strlen(text) + 1;
    if (whole <= room) return whole;
    if (room < 2) return room;
    std::size_t cut = room - 1;
    while (cut > 0 && is_continuation_byte(text[cut])) --cut;
    return cut + 1;
}

ErrorCode check_website_url(const Certificate& certificate, std::string_view host) {
    if (certificate.cert_type != WEBSITE) return INVALID_TYPE;
    const std::string_view name = certificate.name;
    const bool is_pattern = name.size() > 2 && name.starts_with("*.");
    const bool matches = is_pattern ? host.size() >= name.size() && host.ends_with(name.substr(1)) : host == name;
    return matches ? OK : ADDRESS_NOMATCH;
}

ErrorCode check_time(const Certificate& certificate, std::time_t now, std::time_t before, std::time_t after) {
    if (certificate.valid_from + before > now) return NOT_VALID_YET;
    if (certificate.valid_to + after <= now) return EXPIRED;
    return OK;
}

} // namespace com::zentravox3::zvxcert
