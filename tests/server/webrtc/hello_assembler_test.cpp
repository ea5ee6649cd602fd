#include "server/webrtc/dtls/hello_assembler.hpp"

#include <gtest/gtest.h>

#include "strings/concat.hpp"
#include "support/hex.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::test {
namespace {

using namespace server::webrtc;
using namespace std::chrono_literals;

constexpr std::size_t cookie_at = 2 + 32 + 1;

/// The body of a hello: DTLS 1.2, no session, the cookie, and then every byte its position.
Bytes hello_body(unsigned size, Byte_View cookie = {}) {
    Bytes body = from_hex("fefd");
    body.resize(cookie_at);
    Byte_Writer(body).byte(static_cast<std::uint8_t>(cookie.size())).bytes(cookie);
    for (auto position = static_cast<unsigned>(body.size()); position < size; ++position)
        body.push_back(static_cast<std::uint8_t>(position));
    return body;
}

/// The bytes from `begin` to `end` of the body, as one record.
Bytes fragment(Byte_View body, unsigned begin, unsigned end, std::uint8_t message_number = 0,
               std::uint8_t record_number = 7) {
    const auto size = static_cast<unsigned>(body.size());
    Bytes record = from_hex("16feff00000000000000");
    Byte_Writer writer(record);
    writer.byte(record_number).big_endian(static_cast<std::uint16_t>(12 + end - begin));
    writer.big_endian(0x01000000 | size).byte(0).big_endian(unsigned{message_number} << 24 | begin);
    writer.byte(0).big_endian(static_cast<std::uint16_t>(end - begin)).bytes(body.subspan(begin, end - begin));
    return record;
}

Bytes whole(Byte_View body, std::uint8_t message_number = 0) {
    return fragment(body, 0, static_cast<unsigned>(body.size()), message_number);
}

ZV_Endpoint_Both endpoint(const std::string& address, std::uint16_t port) {
    return *ZV_Endpoint_Both::parse(address, port);
}

struct Hellos : testing::Test {
    Hello_Assembler::Outcome offer(const Bytes& datagram, std::uint16_t port = 1,
                                   const std::string& address = "192.0.2.1", bool is_known = false) {
        auto outcome = assembler.add(endpoint(address, port), datagram, now, is_known);
        EXPECT_TRUE(outcome.is_fragment);
        return outcome;
    }

    std::optional<Packet> add(const Bytes& datagram, std::uint16_t port = 1, const std::string& address = "192.0.2.1") {
        auto outcome = offer(datagram, port, address);
        EXPECT_FALSE(outcome.verify_request);
        return std::move(outcome.hello);
    }

    /// A body of the size whose cookie shows the peer.
    Bytes shown(unsigned size, std::uint16_t port = 1, const std::string& address = "192.0.2.1") {
        return hello_body(size, cookies.write(endpoint(address, port)));
    }

    Random random{{}};
    Dtls_Cookies cookies{random};
    Hello_Assembler assembler{cookies};
    Clock::time_point now;
};

TEST_F(Hellos, AreJoinedInAnyOrderWithRepeatsAndOverlaps) {
    const Bytes body = shown(4096);
    EXPECT_FALSE(add(fragment(body, 3000, 4096)));
    EXPECT_FALSE(add(fragment(body, 0, 1500)));
    EXPECT_FALSE(add(fragment(body, 0, 1500)));
    EXPECT_FALSE(add(fragment(body, 1500, 3000), /*port=*/2));
    EXPECT_EQ(add(fragment(body, 1400, 3100)), whole(body));

    const Bytes small = shown(200);
    Bytes two_records = fragment(small, 0, 100);
    Byte_Writer(two_records).bytes(fragment(small, 100, 200));
    EXPECT_EQ(add(two_records), whole(small));
}

// A browser whose hello was answered by a loss repeats it, later each time: the pieces that came join.
TEST_F(Hellos, WhosePiecesAreLostInTurnJoinAcrossTheTriesOfTheirBrowser) {
    const Bytes body = shown(200);
    add(fragment(body, 0, 100));
    now += Hello_Assembler::patience_when_shown;
    EXPECT_EQ(add(fragment(body, 100, 200)), whole(body));

    const Bytes session_hello = hello_body(200);
    EXPECT_FALSE(offer(fragment(session_hello, 0, 100), 1, "192.0.2.1", /*is_known=*/true).hello);
    now += Hello_Assembler::patience_when_shown;
    EXPECT_TRUE(offer(fragment(session_hello, 100, 200), 1, "192.0.2.1", /*is_known=*/true).hello);

    // An end that comes before its beginning waits no longer than before, though it names a known endpoint: anybody
    // may have written that on it.
    for (const bool is_known : {false, true}) {
        const Bytes late = shown(200, 2);
        offer(fragment(late, 100, 200), 2, "192.0.2.1", is_known);
        now += Hello_Assembler::patience + 1ms;
        EXPECT_FALSE(offer(fragment(late, 0, 100), 2, "192.0.2.1", is_known).hello) << is_known;
    }
}

TEST_F(Hellos, AreForgottenWhenLateOversizedSupersededOrCrowdedOut) {
    const Bytes body = shown(200);
    add(fragment(body, 0, 100));
    now += Hello_Assembler::patience_when_shown + 1ms;
    EXPECT_FALSE(add(fragment(body, 100, 200)));
    EXPECT_FALSE(add(fragment(body, 0, 100, /*message_number=*/1)));
    EXPECT_FALSE(add(fragment(shown(201), 100, 201, /*message_number=*/1)));

    const Bytes oversized = shown(4097);
    add(fragment(oversized, 0, 4000));
    EXPECT_FALSE(add(fragment(oversized, 4000, 4097)));

    for (unsigned host = 10; host <= 10 + Hello_Assembler::capacity; ++host) {
        const std::string address = concat("198.51.100.", host);
        add(fragment(shown(200, 1, address), 0, 100), 1, address);
    }
    EXPECT_TRUE(add(fragment(shown(200, 1, "198.51.100.11"), 100, 200), 1, "198.51.100.11"));
    EXPECT_FALSE(add(fragment(shown(200, 1, "198.51.100.10"), 100, 200), 1, "198.51.100.10"));
}

TEST_F(Hellos, OfACrowdBehindOneAddressAllWaitWhileThereIsRoom) {
    const std::uint16_t crowd = Hello_Assembler::capacity - 1;
    const std::string stranger = "198.51.100.1";
    add(fragment(shown(200, 1, stranger), 0, 100), 1, stranger);
    for (std::uint16_t port = 1; port <= crowd; ++port) add(fragment(shown(200, port), 0, 100), port);
    for (std::uint16_t port = 1; port <= crowd; ++port)
        EXPECT_TRUE(add(fragment(shown(200, port), 100, 200), port)) << port;
    EXPECT_TRUE(add(fragment(shown(200, 1, stranger), 100, 200), 1, stranger));
}

TEST_F(Hellos, OfTheAddressWithTheMostGiveWayOnceThereIsNoRoom) {
    // An IPv6 address counts by its /64.
    const std::vector<std::string> others{"198.51.100.1", "2001:db8::1", "2001:db8::2", "2001:db8:0:1::1"};
    const auto begin = [&](std::uint16_t port, const std::string& address) {
        add(fragment(shown(200, port, address), 0, 100), port, address);
    };
    const auto end = [&](std::uint16_t port, const std::string& address) {
        return add(fragment(shown(200, port, address), 100, 200), port, address).has_value();
    };
    for (std::size_t other = 0; other < 3; ++other) begin(1, others[other]);
    for (std::uint16_t port = 10; port < 10 + Hello_Assembler::capacity; ++port) begin(port, "192.0.2.1");
    begin(1, others[3]);

    for (const std::string& other : others) EXPECT_TRUE(end(1, other)) << other;
    // Three have given way to their own address, and one to the newcomer.
    const std::uint16_t oldest_left = 10 + 3 + 1;
    EXPECT_TRUE(end(oldest_left, "192.0.2.1"));
    EXPECT_FALSE(end(oldest_left - 1, "192.0.2.1"));
}

TEST_F(Hellos, WhoseBeginningHasNoValidCookieAreAnsweredAndForgotten) {
    const Bytes elsewhere = cookies.write(endpoint("192.0.2.1", 2));
    std::uint16_t port = 10;
    for (const Bytes& cookie : {Bytes{}, elsewhere, Bytes(elsewhere.size(), 0)}) {
        const Bytes body = hello_body(200, cookie);
        add(fragment(body, 100, 200, /*message_number=*/1), ++port);
        const auto outcome = offer(fragment(body, 0, 100, /*message_number=*/1, /*record_number=*/9), port);
        EXPECT_FALSE(outcome.hello);
        ASSERT_TRUE(outcome.verify_request);
        const Packet& request = *outcome.verify_request;
        // In the hello's record and message numbers, and with the version that mbedtls speaks.
        const Bytes expected = from_hex("16fefd0000000000000009002f030000230001000000000023fefd20");
        EXPECT_EQ(Bytes(request.begin(), request.end() - 32), expected);
        EXPECT_TRUE(cookies.is_valid(Byte_View(request).last(32), endpoint("192.0.2.1", port)));
        // The end that came first is gone with the beginning.
        EXPECT_FALSE(offer(fragment(body, 0, 100, /*message_number=*/1), port, "192.0.2.1", /*is_known=*/true).hello);
    }

    // A piece that ends before its cookie does waits for the rest, which mbedtls then judges.
    const Bytes body = hello_body(200);
    EXPECT_FALSE(add(fragment(body, 0, cookie_at)));
    EXPECT_EQ(add(fragment(body, cookie_at, 200)), whole(body));

    // A peer with a session has shown its address already.
    EXPECT_FALSE(offer(fragment(body, 0, 100), 1, "192.0.2.1", /*is_known=*/true).verify_request);
    EXPECT_TRUE(offer(fragment(body, 100, 200), 1, "192.0.2.1", /*is_known=*/true).hello);
}

TEST_F(Hellos, ThatMbedtlsWouldRefuseGetNoAnswer) {
    Bytes dtls_1_0 = hello_body(200), long_session = hello_body(200);
    dtls_1_0[1] = 0xff;
    long_session[cookie_at - 1] = 33;
    for (const Bytes& body : {dtls_1_0, long_session}) {
        const auto outcome = offer(fragment(body, 0, 100));
        EXPECT_FALSE(outcome.verify_request);
        EXPECT_FALSE(add(fragment(body, 100, 200)));
    }
}

TEST_F(Hellos, WhoseSenderIsUnknownNeverPushOutThoseThatHaveShownTheirs) {
    const auto forged = [&](unsigned number) { return concat("203.0.", number / 250, ".", number % 250 + 1); };
    const Bytes body = hello_body(200);
    // Later pieces that take every free place, and give each up to a beginning with its cookie.
    for (unsigned number = 0; number < Hello_Assembler::capacity; ++number)
        add(fragment(body, 100, 200), 1, forged(number));
    for (std::uint16_t port = 1; port <= 8; ++port) add(fragment(shown(200, port), 0, 100), port);

    // Forged beginnings are only answered, and forged ends find no room.
    for (unsigned number = 0; number < 1000; ++number) {
        EXPECT_TRUE(offer(fragment(body, 0, 100), 1, forged(number)).verify_request);
        add(fragment(body, 100, 200), 2, forged(number));
    }
    for (std::uint16_t port = 1; port <= 8; ++port)
        EXPECT_TRUE(add(fragment(shown(200, port), 100, 200), port)) << port;
}

TEST_F(Hellos, OpenALoginOnlyAsOnePlausibleRecord) {
    Bytes hello = whole(hello_body(125));
    EXPECT_FALSE(assembler.add({}, hello, now).is_fragment);
    EXPECT_TRUE(is_client_hello(hello));
    EXPECT_FALSE(is_client_hello(whole(hello_body(124))));
    for (const std::size_t position : {0U, 2U, 4U, 12U, 13U}) {
        hello[position] ^= 1;
        EXPECT_FALSE(is_client_hello(hello)) << position;
        hello[position] ^= 1;
    }
}

// A browser does not answer a second HelloVerifyRequest, so the time that its cookie is taken is what it has to get in.
TEST(Dtls_Cookies, AreTakenForTheirLifetimeAndThenOnlyFromThePeerThatShowedThemWhileItIsRemembered) {
    Random random{{}};
    Manual_Clock clock;
    Dtls_Cookies cookies(random, clock);
    const ZV_Endpoint_Both peer = endpoint("192.0.2.1", 1);
    const Bytes shown_at_once = cookies.write(peer);
    clock.advance(1ms);
    const Bytes shown_late = cookies.write(peer);
    clock.advance(1ms);
    const Bytes never_shown = cookies.write(peer);
    EXPECT_EQ(to_bytes(hello_cookie(whole(hello_body(200, shown_at_once)))), shown_at_once);
    EXPECT_TRUE(hello_cookie(whole(hello_body(200))).empty());

    EXPECT_TRUE(cookies.is_valid(shown_at_once, peer));
    for (const auto& [cookie, other_peer] : std::initializer_list<std::pair<Bytes, ZV_Endpoint_Both>>{
             {shown_at_once, endpoint("192.0.2.1", 2)},
             {shown_at_once, endpoint("192.0.2.2", 1)},
             {{}, peer},
             {Bytes(shown_at_once.begin(), shown_at_once.end() - 1), peer},
         }) {
        EXPECT_FALSE(cookies.is_valid(cookie, other_peer)) << other_peer.get_ip_address_and_port();
    }
    for (const std::size_t spoilt : {std::size_t{7}, shown_at_once.size() - 1}) {
        Bytes forged = shown_at_once;
        forged[spoilt] ^= 1;
        EXPECT_FALSE(cookies.is_valid(forged, peer)) << spoilt;
    }

    clock.advance(Dtls_Cookies::lifetime - 1ms);
    EXPECT_TRUE(cookies.is_valid(shown_late, peer));
    clock.advance(2ms);
    EXPECT_FALSE(cookies.is_valid(never_shown, peer));
    EXPECT_FALSE(cookies.is_valid(shown_at_once, peer));
    EXPECT_TRUE(cookies.is_valid(shown_late, peer));

    // Its login gave way; the cookie is remembered anew, but never beyond its longest use.
    clock.advance(5s);
    cookies.remember(shown_late, peer);
    cookies.remember(never_shown, endpoint("192.0.2.1", 2));
    clock.advance(Dtls_Cookies::remembered_for - 1ms);
    EXPECT_TRUE(cookies.is_valid(shown_late, peer));
    EXPECT_FALSE(cookies.is_valid(never_shown, endpoint("192.0.2.1", 2)));
    cookies.remember(shown_late, peer);
    clock.advance(Dtls_Cookies::longest_use - Dtls_Cookies::lifetime - 5s - Dtls_Cookies::remembered_for - 2ms);
    EXPECT_TRUE(cookies.is_valid(shown_late, peer));
    clock.advance(1ms);
    EXPECT_FALSE(cookies.is_valid(shown_late, peer));
}

} // namespace
} // namespace com::zentravox::test
