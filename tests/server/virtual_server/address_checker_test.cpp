/*
 * Checks how text given as a server address is recognised as a server name, a DNS name or an IP
 * address and split into host and port, along with percent-encoding and an error category.
 */
#include "server/virtual_server/zvdns/address_checker.hpp"

#include <gtest/gtest.h>

#include "strings/concat.hpp"
#include "strings/errors.hpp"

namespace com::zentravox::zvdns {
namespace {

TEST(AddressChecker, AServerNameIsOneVisibleLabel) {
    std::string longest;
    // Each € takes three bytes in UTF-8, so 64 of them show that the limit counts characters, not
    // bytes.
    for (int count = 0; count < 64; ++count) longest += "€";
    for (const auto& name : {std::string("abc"), std::string(" my server "), longest}) {
        EXPECT_TRUE(Address_Checker::is_zv_server_name(name)) << name;
    }
    EXPECT_FALSE(Address_Checker::is_zv_server_name(longest + "x"));
    for (const auto* text : {"", " ab ", " LocalHost ", "my.server", "my:server", "my\u3002server", "my\uFEFFserver",
                             "my\tserver", "bad\xff"}) {
        EXPECT_FALSE(Address_Checker::is_zv_server_name(text)) << text;
    }
}

TEST(AddressChecker, Literals) {
    const std::pair<const char*, const char*> cases[] = {
        {" 10.0.0.1 ", "IPv4"}, {"::1", "IPv6"}, {"127", "Invalid"}, {"[::1]", "Invalid"}, {"", "Invalid"}};
    for (const auto& [text, type] : cases) {
        EXPECT_EQ((std::ostringstream() << Address_Checker::get_ip_type(text)).str(), type) << text;
    }
    EXPECT_EQ(Address_Checker::make_ipv6_unclean(" ::1"), "[::1]");
    EXPECT_EQ(Address_Checker::make_ipv6_unclean("[::1]"), "[::1]");
    EXPECT_EQ(Address_Checker::make_ipv6_unclean(" "), "[]");
}

TEST(AddressChecker, AddressesAreSplitAndClassified) {
    const std::pair<const char*, const char*> cases[] = {
        {"myserver", "ZVServerName myserver 9987"},
        {"x://myserver", "DNS myserver 9987"},
        {"1.2.3.4:1234", "IPv4 1.2.3.4 1234"},
        {"alpha.beta?x=1", "DNS alpha.beta 9987"},
        {"[::1]:5000", "IPv6 ::1 5000"},
        {"2001:db8::1:5000", "IPv6 2001:db8::1:5000 9987"},
        {"host:80abc", "DNS host 80"},
        {"[::1]x", "Invalid  9987"},
        {"[::1]:0", "Invalid  9987"},
        {"[::1", "Invalid  9987"},
        {"host:65536", "Invalid  9987"},
        {"host:abc", "Invalid  9987"},
        {"-host:80", "Invalid  80"},
        {"a b:80", "Invalid  80"},
    };
    for (const auto& [text, expected] : cases) {
        const auto [type, host, port] = Address_Checker::parse_zvx_address(text);
        EXPECT_EQ((std::ostringstream() << type << ' ' << host << ' ' << port).str(), expected) << text;
    }
}

TEST(AddressChecker, PercentEncodingAndTheErrorCategory) {
    // The encoding goes byte by byte, so a lone \xe4, which is not valid UTF-8, still becomes %E4.
    EXPECT_EQ(percent_encode("a b/~\n\xe4"), "a%20b%2F~%0A%E4");
    const std::error_code error = strings::Dns_Error::PUNY_DECODE_ERROR;
    EXPECT_EQ(concat(error.category().name(), " ", error.message(), " ", error.default_error_condition().value()),
              "com::zentravox::strings::dns PUNY_DECODE_ERROR 3");
}

} // namespace
} // namespace com::zentravox::zvdns
