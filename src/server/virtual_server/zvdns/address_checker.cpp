/*
 * Sorts a user's text into server name, IPv4, IPv6 or DNS host, and splits off the port.
 * parse_zvx_address tries the server name first, then strips scheme and query, and picks a parser
 * by brackets and colons. Both parsers ask get_ip_type about the host, and report failure by a
 * result of type Invalid. Percent encoding and the stream output of the enums stand apart from
 * this.
 */
#include "server/virtual_server/zvdns/address_checker.hpp"

#include <netdb.h>

#include <algorithm>
#include <array>
#include <limits>
#include <ostream>

#include "http/url/leading_integer.hpp"
#include "http/url/url_parser.hpp"
#include "strings/utf8.hpp"
#include "strings/utils.hpp"

namespace com::zentravox::zvdns {
namespace {

using Ip_Type = Address_Checker::Ip_Type;
using Address_Type = Address_Checker::Address_Type;
using Parsed_Address = Address_Checker::Parsed_Address;

constexpr std::size_t shortest_name = 3;
constexpr std::size_t longest_name = 64;

struct Code_Points {
    char32_t first;
    char32_t last = first;
};

/// The full stop in all its forms, the colon, and what cannot be seen.
constexpr auto forbidden_in_names = std::to_array<Code_Points>({
    {U'.'},
    {0x3002},
    {0xFF0E},
    {0xFF61},
    {U':'},
    {0x0000, 0x001F},
    {0x007F, 0x009F},
    {0x06DD},
    {0x070F},
    {0x180E},
    {0x2028, 0x2029},
    {0x2060, 0x2063},
    {0x206A, 0x206F},
    {0xFEFF},
    {0xFFF9, 0xFFFC},
});

bool is_forbidden(char32_t code_point) {
    return std::ranges::any_of(
        forbidden_in_names, [&](Code_Points range) { return code_point >= range.first && code_point <= range.last; });
}

std::string trim(std::string_view text) {
    return strings::Utils::trim(text, strings::TrimOptions::both, " ");
}

bool read_port(const std::string& text, std::uint16_t& port) {
    // No number counts as 0, which the range check refuses, as it does 65536. On failure the port
    // keeps its value, for both callers the default 9987.
    const int number = http::leading_integer(text).value_or(0);
    if (number < 1 || number > std::numeric_limits<std::uint16_t>::max()) return false;
    port = static_cast<std::uint16_t>(number);
    return true;
}

Parsed_Address parse_bracketed(const std::string& text) {
    const std::size_t end = text.find(']');
    if (end == text.npos) return {};
    // In [::1]:80 the bracket closes at index 4, so the host is the 3 characters from index 1, and
    // the rest is :80.
    Parsed_Address address{Address_Type::IPv6, text.substr(1, end - 1)};
    if (Address_Checker::get_ip_type(address.host) != Ip_Type::IPv6) return {};

    const std::string rest = text.substr(end + 1);
    // The condition runs before the address is copied, so the copy has the port. Anything but a
    // port behind the bracket makes the whole text invalid.
    return rest.empty() || (rest.starts_with(':') && read_port(rest.substr(1), address.port)) ? address
                                                                                              : Parsed_Address{};
}

Parsed_Address parse_host_and_port(const std::string& text) {
    Parsed_Address address;
    // Texts with two colons or more went to parse_bracketed, so there is one at most. Without it,
    // colon is npos and the host is the whole text.
    const std::size_t colon = text.find(':');
    if (colon != text.npos && !read_port(text.substr(colon + 1), address.port)) return address;

    const std::string host = text.substr(0, colon);
    if (Address_Checker::get_ip_type(host) == Ip_Type::IPv4) return {Address_Type::IPv4, host, address.port};
    if (host.find(' ') != host.npos || host.starts_with('-') || host.starts_with('_')) return address;
    return {Address_Type::DNS, host, address.port};
}

template <class Type, std::size_t count>
std::ostream& write_name(std::ostream& stream, Type type, const std::array<const char*, count>& names) {
    const auto index = static_cast<std::size_t>(type);
    // The names must stand in the order of the enumerators. A value beyond them writes nothing.
    return index < count ? stream << names[index] : stream;
}

} // namespace

bool Address_Checker::is_zv_server_name(const std::string& text) {
    const std::string name = trim(text);
    std::error_code error;
    std::size_t multi_byte_count = 0;
    const auto code_points = strings::Utf8::utf8_to_code_points(name, multi_byte_count, error);
    // The limits count code points, not bytes. A localhost that is refused here goes on to
    // parse_host_and_port and becomes a DNS host.
    return !error && code_points.size() >= shortest_name && code_points.size() <= longest_name &&
           std::ranges::none_of(code_points, is_forbidden) &&
           strings::Utf8::to_lower_string(name, error) != "localhost";
}

Ip_Type Address_Checker::get_ip_type(const std::string& text) {
    const std::string literal = trim(text);
    addrinfo hints{};
    // Only numeric forms are read, so no name lookup can block the caller.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (literal.empty() || getaddrinfo(literal.c_str(), nullptr, &hints, &found) != 0) return Ip_Type::Invalid;
    const int family = found->ai_family;
    freeaddrinfo(found);

    if (family == AF_INET6) return Ip_Type::IPv6;
    // getaddrinfo can take 2130706433 for 127.0.0.1. Asking for a dot rules such numbers out, yet
    // lets 127.1 through.
    return family == AF_INET && literal.find('.') != literal.npos ? Ip_Type::IPv4 : Ip_Type::Invalid;
}

std::string Address_Checker::make_ipv6_unclean(const std::string& text) {
    const std::string literal = trim(text);
    return literal.starts_with('[') ? literal : '[' + literal + ']';
}

Parsed_Address Address_Checker::parse_zvx_address(const std::string& text) {
    std::string address = trim(text);
    if (is_zv_server_name(address)) return {Address_Type::ZVServerName, address};

    constexpr std::string_view scheme_end = "://";
    if (const auto scheme = address.find(scheme_end); scheme != address.npos)
        address.erase(0, scheme + scheme_end.size());
    address = address.substr(0, address.find('?'));

    if (address.starts_with('[')) return parse_bracketed(address);
    // One colon can stand before a port, but more must belong to an IPv6 literal, so ::1:80 is
    // read as an address without a port.
    if (std::ranges::count(address, ':') >= 2) return parse_bracketed('[' + address + ']');
    return parse_host_and_port(address);
}

std::ostream& operator<<(std::ostream& stream, Ip_Type type) {
    return write_name(stream, type, std::array{"Invalid", "IPv4", "IPv6"});
}

std::ostream& operator<<(std::ostream& stream, Address_Type type) {
    return write_name(stream, type, std::array{"Invalid", "ZVServerName", "IPv4", "IPv6", "DNS"});
}

std::string percent_encode(std::string_view text) {
    constexpr std::string_view unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string encoded;
    for (const char character : text) {
        if (unreserved.find(character) != unreserved.npos) {
            encoded += character;
        } else {
            // XX holds the place of the two digits that toHex writes over it: a blank, byte 0x20,
            // becomes %20. A character of two bytes becomes two such groups.
            encoded += "%XX";
            http::UrlParser::toHex(&encoded[encoded.size() - 2], character);
        }
    }
    return encoded;
}

} // namespace com::zentravox::zvdns
