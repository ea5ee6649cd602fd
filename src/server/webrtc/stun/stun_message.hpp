#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/packet/endpoint.hpp"
#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

enum class Stun_Error : std::uint16_t { bad_request = 0x400, unauthorized = 0x401 };

struct Stun_Attribute_Ref {
    std::uint16_t offset; ///< Of the value.
    std::uint16_t type;
    std::uint16_t length;
};

/// A received STUN message (RFC 5389), read as the connectivity check of a browser. It views the datagram.
class Stun_Message {
public:
    /// Gives the ICE password of a user fragment, or an empty text.
    using Password_Lookup = std::function<std::string(std::string_view user_fragment)>;

    /// Nothing, unless the datagram is a whole message that ends with a correct FINGERPRINT.
    static std::optional<Stun_Message> parse(Byte_View datagram, bool from_ipv4);

    bool is_response() const;

    /// Nothing for a Binding request that carries a priority and is signed with the password of its user.
    std::optional<Stun_Error> check(const Password_Lookup& password_of) const;

    Packet success_response(const ZV_Endpoint_Both& peer, std::string_view password) const;
    Packet error_response(Stun_Error error, std::string_view password) const;

private:
    explicit Stun_Message(Byte_View datagram) : m_datagram(datagram) {}

    std::uint16_t type() const { return load_big_endian<std::uint16_t>(m_datagram.data()); }
    Byte_View value_of(const Stun_Attribute_Ref& attribute) const;
    Byte_View bytes_before(const Stun_Attribute_Ref& attribute) const;
    bool is_signed_with(const Stun_Attribute_Ref& integrity, std::string_view password) const;
    Packet begin_response(std::uint16_t response_class) const;

    Byte_View m_datagram;
    std::vector<Stun_Attribute_Ref> m_attributes;
};

} // namespace com::zentravox::server::webrtc
