#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "strings/concat.hpp"
#include "support/heap.hpp"
#include "support/server_net/login_rig.hpp"

namespace com::zentravox::server::net {
namespace {

using namespace std::chrono_literals;
using test::endpoint;

constexpr int window = PacketLimiter::ticks_per_window;

struct Init_Exchange_On_Server : testing::Test, test::Login_Rig {
    Bytes solution_for(const ZV_Endpoint_Both& from) { return solve(get_puzzle(from), connect_text()); }

    /// Whether the last step is answered with the first command of a connection.
    bool opens(Byte_View solution, const ZV_Endpoint_Both& from) {
        const auto answer = ask(Init_Step::solve_puzzle, solution, from);
        EXPECT_TRUE(!answer || answer->getType() == Packet_Type::COMMAND);
        return answer.has_value();
    }

    void register_attempts(int count) {
        for (; count > 0; --count) limiter.registerConnectionAttempt(new_address());
    }

    const ZV_Endpoint_Both peer = endpoint("192.0.2.7", 5000);
    const ZV_Endpoint_Both other_port = endpoint("192.0.2.7", 5001);
};

TEST_F(Init_Exchange_On_Server, OurClientReceivesTheOfferOfEachKeyAgreement) {
    EXPECT_EQ(connect().offer.command_name(), "initivexpand2");
    EXPECT_EQ(connect(endpoint("2001:db8::1", 5000), true).offer.command_name(), "initivxalpha");
    EXPECT_EQ(owner.pending, 2);
}

TEST_F(Init_Exchange_On_Server, TheCiphersFollowTheCookieOnRequest) {
    Bytes request(init::cookie_request_size);
    EXPECT_EQ(ask(Init_Step::get_cookie, request, peer)->getPacketSize(), 32U);
    request[9] = 1;
    server.set_encryption_ciphers(0x0102);
    const auto answer = ask(Init_Step::get_cookie, request, peer);
    EXPECT_EQ(to_bytes(answer->getPacketData().subspan(32)), (Bytes{1, 1, 2}));
}

TEST_F(Init_Exchange_On_Server, ACookieIsGoodUnchangedAtItsAddressForEightSeconds) {
    const Bytes cookie = get_cookie(peer);
    for (std::size_t i = 0; i < cookie.size(); ++i) {
        Bytes altered = cookie;
        altered[i] ^= 1;
        EXPECT_FALSE(ask(Init_Step::get_puzzle, altered, peer)) << i;
    }
    EXPECT_FALSE(ask(Init_Step::get_puzzle, cookie, other_port));
    EXPECT_FALSE(ask(Init_Step::get_puzzle, cookie, new_address()));
    tick_limiter(79);
    EXPECT_TRUE(ask(Init_Step::get_puzzle, cookie, peer));
    tick_limiter(1);
    EXPECT_FALSE(ask(Init_Step::get_puzzle, cookie, peer));
}

TEST_F(Init_Exchange_On_Server, AnAddressGetsFourPuzzlesATickWhateverItsPorts) {
    for (int tick = 0; tick < 2; ++tick) {
        for (std::uint16_t port = 1; port <= 6; ++port) {
            EXPECT_EQ(get_puzzle(endpoint("192.0.2.7", port)).empty(), port > 4);
        }
        EXPECT_FALSE(get_puzzle(new_address()).empty());
        tick_limiter(1);
    }
}

TEST_F(Init_Exchange_On_Server, AnIpv6AddressCountsByItsNetwork) {
    for (std::uint16_t host = 1; host <= 6; ++host) {
        EXPECT_EQ(get_puzzle(endpoint(concat("2001:db8::", host), 1)).empty(), host > 4);
    }
    EXPECT_FALSE(get_puzzle(endpoint("2001:db8:0:1::1", 1)).empty());
}

TEST_F(Init_Exchange_On_Server, EvenTheLowestRateAllowsOnePuzzleATick) {
    limiter.limit_requests(9);
    EXPECT_FALSE(get_puzzle(peer).empty());
    EXPECT_TRUE(get_puzzle(peer).empty());
}

TEST_F(Init_Exchange_On_Server, OnlyTheSolutionOfTheUntouchedPuzzleOpensAConnection) {
    const Bytes solution = solution_for(peer);
    for (std::size_t i = 0; i < init::solved_puzzle_size; ++i) {
        Bytes altered = solution;
        altered[i] ^= 1;
        EXPECT_FALSE(opens(altered, peer)) << i;
    }
    Bytes zero = solution;
    std::fill_n(zero.begin(), init::puzzle_number_size, 0);
    std::fill_n(zero.begin() + init::puzzle_size, init::puzzle_number_size, 0);
    EXPECT_FALSE(opens(zero, peer));
    EXPECT_FALSE(opens(solution, other_port));
    EXPECT_EQ(owner.pending, 0);

    tick_limiter(79);
    EXPECT_TRUE(opens(solution, peer));
}

TEST_F(Init_Exchange_On_Server, AReplayIsIgnoredForTwoWindowsAndWhileTheConnectionLives) {
    const Bytes solution = solution_for(peer);
    ASSERT_TRUE(opens(solution, peer));
    server.removeConnection(peer);
    tick_limiter(2 * window - 1);
    EXPECT_FALSE(opens(solution, peer));
    tick_limiter(1);
    ASSERT_TRUE(opens(solution_for(peer), peer));

    const auto connection = connection_at(peer);
    tick_limiter(2 * window);
    EXPECT_FALSE(opens(solution_for(peer), peer));
    EXPECT_EQ(connection_at(peer), connection);
}

TEST_F(Init_Exchange_On_Server, APuzzleBelowTheLevelIsAnsweredWithAHarderOne) {
    const Bytes easy = solution_for(peer);
    register_attempts(20);
    Bytes boasting = easy;
    store_big_endian<std::uint32_t>(&boasting[2 * init::puzzle_number_size], 100'000);
    EXPECT_FALSE(opens(boasting, peer));

    const IncomingINITPacket harder(ask(Init_Step::solve_puzzle, easy, peer).value());
    EXPECT_EQ(harder.getCommand(), Init_Step::set_harder_puzzle);
    EXPECT_EQ(harder.puzzle_level(), 100'000U);
    EXPECT_TRUE(opens(solve(harder.getPuzzle(), connect_text()), peer));

    register_attempts(79);
    EXPECT_EQ(load_big_endian<std::uint32_t>(&get_puzzle(other_port).at(2 * init::puzzle_number_size)), 1'000'000U);
}

TEST_F(Init_Exchange_On_Server, APuzzleAboveTheLevelIsStillGood) {
    register_attempts(20);
    tick_limiter(33 * window - 1);
    const Bytes hard = solution_for(peer);
    tick_limiter(1);
    ASSERT_EQ(load_big_endian<std::uint32_t>(&hard[2 * init::puzzle_number_size]), 100'000U);
    ASSERT_EQ(load_big_endian<std::uint32_t>(&get_puzzle(peer).at(2 * init::puzzle_number_size)), 10'000U);
    EXPECT_TRUE(opens(hard, peer));
}

TEST_F(Init_Exchange_On_Server, ABadConnectTextOrAnOfflineServerLeavesNoConnection) {
    const std::string good = connect_text();
    for (const std::string& text : {"clientinit" + good.substr(12), good.substr(0, good.size() - 5), good + " a=2"}) {
        const auto from = new_address();
        EXPECT_FALSE(opens(solve(get_puzzle(from), text), from)) << text;
    }
    owner.online = false;
    EXPECT_FALSE(opens(solution_for(peer), peer));
    EXPECT_EQ(owner.pending, 0);
}

TEST_F(Init_Exchange_On_Server, AFloodOfJunkAndOfHalfHandshakesLeavesNothingBehind) {
    std::mt19937 random(1);
    const auto flood = [&] {
        for (int i = 0; i < 1000; ++i) {
            Bytes junk(random() % 60);
            std::ranges::generate(junk, [&] { return static_cast<std::uint8_t>(random()); });
            receive(std::move(junk), new_address());
            get_puzzle(new_address());
        }
        for (int i = 0; i < 45; ++i) {
            const auto from = new_address();
            ASSERT_TRUE(opens(solution_for(from), from));
            if (i % 15 == 0) tick_limiter(window);
        }
        tick(11s);
        tick();
        tick_limiter(2 * window);
        udp.take();
        sink.notices.take();
        EXPECT_EQ(owner.pending, 0);
    };
    flood();
    const std::size_t before = test::heap_in_use();
    for (int round = 0; round < 4; ++round) flood();
    EXPECT_LT(test::heap_in_use(), before + 16 * 1024);
}

} // namespace
} // namespace com::zentravox::server::net
