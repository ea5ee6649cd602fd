#include "server/webrtc/dtls/hello_assembler.hpp"

#include <gtest/gtest.h>

#include "strings/concat.hpp"
#include "support/hex.hpp"

namespace com::zentravox::test {
namespace {

using namespace server::webrtc;
using namespace std::chrono_literals;

/// The bytes from `begin` to `end` of a hello whose every byte is its position.
Bytes fragment(unsigned size, unsigned begin, unsigned end, std::uint8_t message_number = 0) {
    Bytes record = from_hex("16feff0000000000000007");
    Byte_Writer writer(record);
    writer.big_endian(static_cast<std::uint16_t>(12 + end - begin)).big_endian(0x01000000 | size).byte(0);
    writer.big_endian(unsigned{message_number} << 24 | begin)
        .byte(0)
        .big_endian(static_cast<std::uint16_t>(end - begin));
    for (unsigned position = begin; position < end; ++position) writer.byte(static_cast<std::uint8_t>(position));
    return record;
}

struct Hellos : testing::Test {
    std::optional<Packet> add(const Bytes& datagram, std::uint16_t port = 1, const std::string& address = "192.0.2.1") {
        const auto [is_fragment, hello] = assembler.add(*ZV_Endpoint_Both::parse(address, port), datagram, now);
        EXPECT_TRUE(is_fragment);
        return hello;
    }

    Hello_Assembler assembler;
    Clock::time_point now;
};

TEST_F(Hellos, AreJoinedInAnyOrderWithRepeatsAndOverlaps) {
    EXPECT_FALSE(add(fragment(4096, 3000, 4096)));
    EXPECT_FALSE(add(fragment(4096, 0, 1500)));
    EXPECT_FALSE(add(fragment(4096, 0, 1500)));
    EXPECT_FALSE(add(fragment(4096, 1500, 3000), /*port=*/2));
    EXPECT_EQ(add(fragment(4096, 1400, 3100)), fragment(4096, 0, 4096));

    Bytes two_records = fragment(200, 0, 100);
    Byte_Writer(two_records).bytes(fragment(200, 100, 200));
    EXPECT_EQ(add(two_records), fragment(200, 0, 200));
}

TEST_F(Hellos, AreForgottenWhenLateOversizedSupersededOrCrowdedOut) {
    add(fragment(200, 0, 100));
    now += 2001ms;
    EXPECT_FALSE(add(fragment(200, 100, 200)));
    EXPECT_FALSE(add(fragment(200, 0, 100, /*message_number=*/1)));
    EXPECT_FALSE(add(fragment(200, 100, 201, /*message_number=*/1)));

    add(fragment(4097, 0, 4000));
    EXPECT_FALSE(add(fragment(4097, 4000, 4097)));

    for (unsigned host = 10; host <= 10 + Hello_Assembler::capacity; ++host)
        add(fragment(200, 0, 100), 1, concat("198.51.100.", host));
    EXPECT_TRUE(add(fragment(200, 100, 200), 1, "198.51.100.11"));
    EXPECT_FALSE(add(fragment(200, 100, 200), 1, "198.51.100.10"));
}

TEST_F(Hellos, OfACrowdBehindOneAddressAllWaitWhileThereIsRoom) {
    const std::uint16_t crowd = Hello_Assembler::capacity - 1;
    add(fragment(200, 0, 100), 1, "198.51.100.1");
    for (std::uint16_t port = 1; port <= crowd; ++port) add(fragment(200, 0, 100), port);
    for (std::uint16_t port = 1; port <= crowd; ++port) EXPECT_TRUE(add(fragment(200, 100, 200), port)) << port;
    EXPECT_TRUE(add(fragment(200, 100, 200), 1, "198.51.100.1"));
}

TEST_F(Hellos, OfTheAddressWithTheMostGiveWayOnceThereIsNoRoom) {
    // An IPv6 address counts by its /64.
    add(fragment(200, 0, 100), 1, "198.51.100.1");
    add(fragment(200, 0, 100), 1, "2001:db8::1");
    add(fragment(200, 0, 100), 1, "2001:db8::2");
    for (std::uint16_t port = 10; port < 10 + Hello_Assembler::capacity; ++port) add(fragment(200, 0, 100), port);
    add(fragment(200, 0, 100), 1, "2001:db8:0:1::1");

    EXPECT_TRUE(add(fragment(200, 100, 200), 1, "198.51.100.1"));
    EXPECT_TRUE(add(fragment(200, 100, 200), 1, "2001:db8::1"));
    EXPECT_TRUE(add(fragment(200, 100, 200), 1, "2001:db8::2"));
    EXPECT_TRUE(add(fragment(200, 100, 200), 1, "2001:db8:0:1::1"));
    // Three have given way to their own address, and one to the newcomer.
    const std::uint16_t oldest_left = 10 + 3 + 1;
    EXPECT_TRUE(add(fragment(200, 100, 200), oldest_left));
    EXPECT_FALSE(add(fragment(200, 100, 200), oldest_left - 1));
}

TEST_F(Hellos, OpenALoginOnlyAsOnePlausibleRecord) {
    Bytes hello = fragment(125, 0, 125);
    EXPECT_FALSE(assembler.add({}, hello, now).is_fragment);
    EXPECT_TRUE(is_client_hello(hello));
    EXPECT_FALSE(is_client_hello(fragment(124, 0, 124)));
    for (const std::size_t position : {0U, 2U, 4U, 12U, 13U}) {
        hello[position] ^= 1;
        EXPECT_FALSE(is_client_hello(hello)) << position;
        hello[position] ^= 1;
    }
}

} // namespace
} // namespace com::zentravox::test
