/*
 * Reads, checks and answers the STUN binding requests by which a browser tests connectivity.
 * `parse` accepts a datagram once its header, the bounds of its attributes and its closing
 * fingerprint are right; `check` then decides whether the request is signed with the password its
 * username leads to. A response starts from a copy of the request's header, gains one attribute of
 * its own, and is closed with integrity and fingerprint. Both of these cover the header's length
 * field, so it is rewritten before each is computed.
 */
#include "server/webrtc/stun/stun_message.hpp"

#include <mbedtls/md.h>
#include <sodium.h>

#include <array>

#include <boost/crc.hpp>

#include "crypto_backend/mbedtls/mbedtls_error.hpp"

namespace com::zentravox::server::webrtc {
namespace {

// The header holds the type in bytes 0 and 1, the length in 2 and 3, the cookie in 4 to 7 and the
// transaction ID in 8 to 19. The length leaves out the header itself.
constexpr std::size_t length_offset = 2;
constexpr std::size_t cookie_offset = 4;
constexpr std::size_t header_size = 20;
constexpr std::size_t attribute_header_size = 4;
constexpr std::size_t largest_over_ipv4 = 548;
constexpr std::size_t largest_over_ipv6 = 1280;
constexpr std::uint32_t magic_cookie = 0x2112a442;

constexpr std::uint16_t binding_request = 0x0001;
constexpr std::uint16_t success_class = 0x0100; ///< Its bit is set in every response.
constexpr std::uint16_t error_class = 0x0110;

enum Attribute_Type : std::uint16_t {
    USERNAME = 0x0006,
    MESSAGE_INTEGRITY = 0x0008,
    ERROR_CODE = 0x0009,
    REALM = 0x0014,
    XOR_MAPPED_ADDRESS = 0x0020,
    PRIORITY = 0x0024,
    USE_CANDIDATE = 0x0025,
    // No attribute but a border: a receiver may ignore unknown types from here on, and must refuse
    // those below.
    FIRST_OPTIONAL = 0x8000,
    FINGERPRINT = 0x8028,
};

using Integrity = std::array<std::uint8_t, 20>;
using Fingerprint = std::array<std::uint8_t, 4>;

/// Makes the header's length count an attribute that is yet to follow.
void announce_attribute(Packet& message, std::size_t value_size) {
    // With a bare header of 20 bytes and a value of 20 to come, this is 20 + 4 + 20 - 20 = 24.
    const std::size_t length = message.size() + attribute_header_size + value_size - header_size;
    store_big_endian(&message[length_offset], static_cast<std::uint16_t>(length));
}

// Adds no padding, so values must be multiples of four bytes long, as those appended here are: 4,
// 8 or 20. The header's length is left as it was, for `announce_attribute` to set.
void append_attribute(Packet& message, Attribute_Type type, Byte_View value) {
    Byte_Writer(message)
        .big_endian<std::uint16_t>(type)
        .big_endian(static_cast<std::uint16_t>(value.size()))
        .bytes(value);
}

// Changes the message: the HMAC must cover a length that ends with the integrity attribute,
// whatever follows later. The attribute itself is left for the caller to append.
Integrity integrity_of(Packet& message, std::string_view password) {
    Integrity integrity;
    announce_attribute(message, integrity.size());
    zentravox3::voxnative_crypto::check_mbedtls(mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA1),
                                                                bytes_of(password).data(), password.size(),
                                                                message.data(), message.size(), integrity.data()));
    return integrity;
}

Fingerprint fingerprint_of(Byte_View message) {
    constexpr std::uint32_t mask = 0x5354554e;
    boost::crc_32_type crc;
    crc.process_bytes(message.data(), message.size());
    Fingerprint fingerprint;
    store_big_endian<std::uint32_t>(fingerprint.data(), crc.checksum() ^ mask);
    return fingerprint;
}

// The order is fixed, since the fingerprint covers the integrity attribute too. A success response
// to an IPv4 peer has 32 bytes at first; its length is set to 36 for the integrity, which makes it
// 56 bytes, then to 44 for the fingerprint, which makes it 64.
Packet with_closing_attributes(Packet message, std::string_view password) {
    append_attribute(message, MESSAGE_INTEGRITY, integrity_of(message, password));
    announce_attribute(message, sizeof(Fingerprint));
    append_attribute(message, FINGERPRINT, fingerprint_of(message));
    return message;
}

bool has_stun_header(Byte_View datagram, bool from_ipv4) {
    if (datagram.size() > (from_ipv4 ? largest_over_ipv4 : largest_over_ipv6)) return false;
    Byte_Reader header(datagram);
    const std::uint16_t type = header.big_endian<std::uint16_t>();
    const std::size_t length = header.big_endian<std::uint16_t>();
    // Request 0x0001 and responses 0x0101 and 0x0111 pass the first test, while a DTLS handshake
    // record, which starts with byte 22, does not. A datagram shorter than the header fails the
    // second, whatever length was read.
    return type >> 8 <= 1 && header_size + length == datagram.size() &&
           header.big_endian<std::uint32_t>() == magic_cookie;
}

// The username of a check names the receiver's fragment first: "abcd:wxyz" gives "abcd". Without a
// colon the result is empty.
std::string_view local_user_fragment(std::string_view username) {
    const auto colon = username.find(':');
    return colon == username.npos ? std::string_view() : username.substr(0, colon);
}

} // namespace

std::optional<Stun_Message> Stun_Message::parse(Byte_View datagram, bool from_ipv4) {
    if (!has_stun_header(datagram, from_ipv4)) return std::nullopt;

    Stun_Message message(datagram);
    Byte_Reader reader(datagram.subspan(header_size));
    while (!reader.at_end()) {
        const auto type = reader.big_endian<std::uint16_t>();
        const auto length = reader.big_endian<std::uint16_t>();
        // The offset is that of the value, past type and length, so the first attribute has 24. It
        // fits 16 bits because `has_stun_header` has limited the size.
        message.m_attributes.push_back(
            {static_cast<std::uint16_t>(datagram.size() - reader.remaining()), type, length});
        // The length field does not count the padding, which must be skipped to reach the next
        // attribute: a value of 5 bytes takes up 8.
        reader.skip(padded_to_word(length));
    }
    // Comes before any use of `value_of`, which relies on the recorded offsets and lengths lying
    // within the datagram.
    if (!reader.ok() || message.m_attributes.empty()) return std::nullopt;

    const Stun_Attribute_Ref& last = message.m_attributes.back();
    if (last.type != FINGERPRINT) return std::nullopt;
    // The header's length already counts the fingerprint, being the last attribute, so the bytes
    // are hashed as they came. A value that is not 4 bytes long compares unequal.
    if (!std::ranges::equal(message.value_of(last), fingerprint_of(message.bytes_before(last)))) return std::nullopt;
    return message;
}

bool Stun_Message::is_response() const {
    return (type() & success_class) != 0;
}

// Nothing returned means that the request is accepted. Attributes are taken in the order they
// came, so the username must precede the integrity, or the password is still empty there. The
// integrity settles the matter: what follows it is not covered by the signature, and is not looked
// at. A request without one is unauthorized.
std::optional<Stun_Error> Stun_Message::check(const Password_Lookup& password_of) const {
    if (type() != binding_request) return Stun_Error::bad_request;

    std::string password;
    bool has_priority = false;
    for (const Stun_Attribute_Ref& attribute : m_attributes) {
        switch (attribute.type) {
            case USERNAME: password = password_of(local_user_fragment(text_of(value_of(attribute)))); break;
            case REALM:
            case PRIORITY: has_priority |= attribute.length == sizeof(std::uint32_t); break;
            case USE_CANDIDATE: break;
            case MESSAGE_INTEGRITY:
                if (has_priority && is_signed_with(attribute, password)) return std::nullopt;
                return Stun_Error::unauthorized;
            default:
                if (attribute.type < FIRST_OPTIONAL) return Stun_Error::bad_request;
        }
    }
    return Stun_Error::unauthorized;
}

Packet Stun_Message::success_response(const ZV_Endpoint_Both& peer, std::string_view password) const {
    constexpr std::uint16_t family_ipv4 = 1;
    constexpr std::uint16_t family_ipv6 = 2;

    Bytes mapped;
    Byte_Writer(mapped)
        .big_endian(peer.is_v4() ? family_ipv4 : family_ipv6)
        .big_endian(static_cast<std::uint16_t>(peer.get_port() ^ magic_cookie >> 16));
    // The address is masked with the cookie and the transaction ID, which follow each other in the header.
    std::ranges::transform(peer.address_bytes(), m_datagram.subspan(cookie_offset), std::back_inserter(mapped),
                           std::bit_xor<std::uint8_t>());

    Packet response = begin_response(success_class);
    append_attribute(response, XOR_MAPPED_ADDRESS, mapped);
    return with_closing_attributes(std::move(response), password);
}

Packet Stun_Message::error_response(Stun_Error error, std::string_view password) const {
    std::array<std::uint8_t, 4> code;
    store_big_endian(code.data(), static_cast<std::uint32_t>(error));

    Packet response = begin_response(error_class);
    append_attribute(response, ERROR_CODE, code);
    return with_closing_attributes(std::move(response), password);
}

Byte_View Stun_Message::value_of(const Stun_Attribute_Ref& attribute) const {
    return m_datagram.subspan(attribute.offset, attribute.length);
}

Byte_View Stun_Message::bytes_before(const Stun_Attribute_Ref& attribute) const {
    return m_datagram.first(attribute.offset - attribute_header_size);
}

bool Stun_Message::is_signed_with(const Stun_Attribute_Ref& integrity, std::string_view password) const {
    if (password.empty() || integrity.length != sizeof(Integrity)) return false;
    Packet signed_part = to_bytes(bytes_before(integrity));
    const Integrity expected = integrity_of(signed_part, password);
    return sodium_memcmp(expected.data(), value_of(integrity).data(), expected.size()) == 0;
}

Packet Stun_Message::begin_response(std::uint16_t response_class) const {
    Packet response = to_bytes(m_datagram.first(header_size));
    store_big_endian(response.data(), static_cast<std::uint16_t>(type() | response_class));
    return response;
}

} // namespace com::zentravox::server::webrtc
