/*
 * Checks how addresses are reduced to the text that stands for one host or network, as a single
 * key and as three networks of different width.
 */
#include "common/net/address_key.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace com::zentravox::test {
namespace {

TEST(Address_Keys, AreAnIpv4AddressOrTheNetworkOfAnIpv6Address) {
    struct Case {
        const char* address;
        const char* key;
    };
    // An IPv6 key keeps the first four groups, so 2001:db8:0:1::1 differs from 2001:db8::1. The
    // zone after "%" stays part of the key, and an IPv4 address mapped into IPv6 gets the plain
    // IPv4 key.
    for (const auto& [address, key] : {
             Case{"192.0.2.7", "192.0.2.7"},
             Case{"192.0.2.8", "192.0.2.8"},
             Case{"2001:db8::1", "2001:db8::/64"},
             Case{"2001:db8::ffff:ffff:ffff:ffff", "2001:db8::/64"},
             Case{"2001:db8:0:1::1", "2001:db8:0:1::/64"},
             Case{"fe80::1%1", "fe80::/64%1"},
             Case{"fe80::1%2", "fe80::/64%2"},
             Case{"::ffff:192.0.2.7", "192.0.2.7"},
         }) {
        EXPECT_EQ(address_key(*ZV_Endpoint_Both::parse(address, 9987)), key) << address;
    }
}

TEST(Address_Networks, AreTheSitesOfAnIpv6AddressWidestFirstAndAnIpv4AddressAtEachStep) {
    struct Case {
        const char* address;
        std::array<std::string, 3> networks;
    };
    // The fourth group shows the steps: of ff12, /48 keeps nothing, /56 keeps ff00 and /64 keeps
    // it all.
    for (const auto& [address, networks] : {
             Case{"192.0.2.7", {"192.0.2.7", "192.0.2.7", "192.0.2.7"}},
             Case{"::ffff:192.0.2.7", {"192.0.2.7", "192.0.2.7", "192.0.2.7"}},
             Case{"2001:db8:1:ff12::1", {"2001:db8:1::/48", "2001:db8:1:ff00::/56", "2001:db8:1:ff12::/64"}},
             Case{"fe80::1%2", {"fe80::/48%2", "fe80::/56%2", "fe80::/64%2"}},
         }) {
        EXPECT_EQ(address_networks(*ZV_Endpoint_Both::parse(address, 9987)), networks) << address;
    }
}

} // namespace
} // namespace com::zentravox::test
