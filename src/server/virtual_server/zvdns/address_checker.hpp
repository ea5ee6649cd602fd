#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace com::zentravox::zvdns {

/// Tells what a text is that a user has given as the address of a server. Blanks around it do not count.
class Address_Checker {
public:
    enum class Ip_Type { Invalid, IPv4, IPv6 };
    enum class Address_Type { Invalid, ZVServerName, IPv4, IPv6, DNS };

    struct Parsed_Address {
        Address_Type type = Address_Type::Invalid;
        std::string host{}; ///< Without brackets. Empty when invalid.
        std::uint16_t port = 9987;
    };

    /// A server name is one label of 3 to 64 visible characters, and is not "localhost".
    static bool is_zv_server_name(const std::string& text);

    /// For a literal without brackets. The forms of IPv4 that have no dot are invalid.
    static Ip_Type get_ip_type(const std::string& text);

    /// Puts the text in square brackets, unless it is already.
    static std::string make_ipv6_unclean(const std::string& text);

    /// Ignores a scheme and a query. An IPv6 literal needs brackets to carry a port.
    static Parsed_Address parse_zvx_address(const std::string& text);
};

std::ostream& operator<<(std::ostream& stream, Address_Checker::Ip_Type type);
std::ostream& operator<<(std::ostream& stream, Address_Checker::Address_Type type);

/// Writes every byte but the unreserved characters of RFC 3986 as %XX.
std::string percent_encode(std::string_view text);

} // namespace com::zentravox::zvdns
