#include "server/webrtc/session/login_quota.hpp"

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "strings/concat.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::test {
namespace {

using server::webrtc::Login_Quota;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

struct Login_Places : testing::Test {
    /// Whether the address has got a place. Its login gives way by counting in `given_way`.
    bool take(const std::string& address, std::uint16_t port = 1) {
        Login_Quota::Place place = quota.take(*ZV_Endpoint_Both::parse(address, port));
        if (!place) return false;
        place.on_give_way([this, address, port] { given_way[address].push_back(port); });
        held.push_back(std::move(place));
        return true;
    }

    /// Takes a place whose login cannot end yet, so that it does not give way.
    bool hold(const std::string& address, std::uint16_t port = 1) {
        held.push_back(quota.take(*ZV_Endpoint_Both::parse(address, port)));
        return !!held.back();
    }

    std::size_t ways_given(const std::string& address) { return given_way[address].size(); }

    std::vector<std::string> refusals() const {
        std::vector<std::string> messages;
        for (const auto& record : log.records()) {
            if (record.message.starts_with("refusing web logins")) messages.push_back(record.message);
        }
        return messages;
    }

    Manual_Clock clock;
    Login_Quota quota{clock, 8};
    std::vector<Login_Quota::Place> held;
    std::map<std::string, std::vector<std::uint16_t>> given_way; ///< The ports whose logins gave way.
    const Log_Capture log;
};

TEST_F(Login_Places, AreAllForOneAddressWhileNobodyElseWantsOne) {
    for (std::uint16_t port = 1; port <= 8; ++port) EXPECT_TRUE(take("192.0.2.1", port));
    EXPECT_FALSE(take("192.0.2.1", 100));
    EXPECT_THAT(refusals(), ElementsAre("refusing web logins from 192.0.2.1, which has 8 under way"));

    held.front().reset();
    EXPECT_TRUE(take("192.0.2.1", 100));
    EXPECT_EQ(quota.size(), 8U);
    EXPECT_TRUE(given_way.empty());
}

TEST_F(Login_Places, OfTheAddressThatHoldsTheMostGiveWayLongestWaitingFirstTillItHoldsFewerThanTheNewcomer) {
    for (std::uint16_t port = 1; port <= 8; ++port) take("192.0.2.1", port);
    for (std::uint16_t port = 1; port <= 5; ++port) {
        EXPECT_TRUE(take("192.0.2.2", port));
        EXPECT_EQ(ways_given("192.0.2.1"), port);
    }
    EXPECT_FALSE(take("192.0.2.2", 6));
    EXPECT_TRUE(take("192.0.2.1", 9));
    EXPECT_THAT(given_way["192.0.2.2"], ElementsAre(1));

    // A place that has given way is no longer counted, however late its login lets it go.
    for (std::size_t place = 0; place < 5; ++place) held[place].reset();
    EXPECT_EQ(quota.size(), 8U);

    EXPECT_TRUE(take("198.51.100.1"));
    EXPECT_THAT(given_way["192.0.2.1"], ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(quota.size(), 8U);
    EXPECT_THAT(refusals(), ElementsAre("refusing web logins from 192.0.2.2, which has 5 under way"));
}

TEST_F(Login_Places, OfAFullServerWhoseAddressesHoldOneEachGiveWayToNewcomersLongestWaitingFirst) {
    Login_Quota server_quota(clock);
    std::vector<Login_Quota::Place> places;
    std::vector<int> given_way;
    const auto take = [&](std::size_t host) {
        places.push_back(server_quota.take(*ZV_Endpoint_Both::parse(concat("10.0.", host / 256, ".", host % 256), 1)));
        places.back().on_give_way([&given_way, host] { given_way.push_back(static_cast<int>(host)); });
        return !!places.back();
    };
    for (std::size_t host = 0; host < Login_Quota::most_places; ++host) ASSERT_TRUE(take(host));
    places[0].renew();
    places[2].renew();
    for (std::size_t host = 1000; host < 1004; ++host) EXPECT_TRUE(take(host));
    EXPECT_THAT(given_way, ElementsAre(1, 3, 4, 5));
    EXPECT_EQ(server_quota.size(), Login_Quota::most_places);
    EXPECT_THAT(refusals(), IsEmpty());

    // The browsers of an office, behind one address, may take a few more than one each.
    const std::size_t office = 2000;
    for (std::size_t count = 0; count < 1 + server_quota.lead() + 1; ++count) EXPECT_TRUE(take(office));
    EXPECT_FALSE(take(office));
    EXPECT_EQ(given_way.size(), 4 + server_quota.lead() + 2);
}

struct Full_Login_Places : Login_Places {
    /// Whether the address has got a place of the server's quota. Its login gives way by counting in `given_way`.
    bool take_of_server(const std::string& address, std::uint16_t port = 1) {
        Login_Quota::Place place = server_quota.take(*ZV_Endpoint_Both::parse(address, port));
        if (!place) return false;
        place.on_give_way([this, address, port] { given_way[address].push_back(port); });
        places.push_back(std::move(place));
        return true;
    }

    /// One /64 of 2001:db8:1::/56 for each number.
    static std::string in_site(std::size_t number) { return concat("2001:db8:1:", number, "::1"); }

    Login_Quota server_quota{clock};
    std::list<Login_Quota::Place> places;
};

// The /64s of one site hold every place and keep coming back, one for each place that they lose: they take each
// other's places, whatever the office's logins wait for.
TEST_F(Full_Login_Places, OfASiteCrowdedWithNewcomersGiveWayToEachOtherAndNotToAnOfficeBehindOneAddress) {
    constexpr std::size_t office = 10;
    for (std::size_t number = 0; number < Login_Quota::most_places; ++number)
        ASSERT_TRUE(take_of_server(in_site(number)));
    for (std::uint16_t port = 1; port <= office; ++port) ASSERT_TRUE(take_of_server("192.0.2.1", port));
    EXPECT_THAT(given_way, SizeIs(office));
    for (std::size_t number = 0; number < office; ++number) EXPECT_THAT(given_way[in_site(number)], SizeIs(1));

    // Each that has given way comes back, and makes another give way in turn.
    std::map<std::size_t, std::uint16_t> returns;
    for (std::size_t turn = 0; turn < 3 * Login_Quota::most_places; ++turn) {
        const std::size_t number = turn % Login_Quota::most_places;
        if (given_way[in_site(number)].size() > returns[number]) {
            EXPECT_TRUE(take_of_server(in_site(number), static_cast<std::uint16_t>(2 + returns[number]++)));
        }
    }
    EXPECT_GT(returns.size(), office);
    EXPECT_THAT(given_way["192.0.2.1"], IsEmpty());
    EXPECT_EQ(server_quota.size(), Login_Quota::most_places);
}

// Strangers from as many addresses as there are places, who come back whenever they lose theirs, and an office whose
// browsers move on: the strangers' places, which have waited longer, give way first.
TEST_F(Full_Login_Places, GiveWayToNewcomersLongestWaitingFirstSoThatAnOfficeThatMovesOnIsNotThrownOut) {
    constexpr std::size_t office = 10;
    const auto stranger = [](std::size_t number) { return concat("10.0.", number / 256, ".", number % 256); };
    for (std::size_t number = 0; number < Login_Quota::most_places; ++number)
        ASSERT_TRUE(take_of_server(stranger(number)));
    for (std::uint16_t port = 1; port <= office; ++port) {
        ASSERT_TRUE(take_of_server("192.0.2.1", port));
        places.back().renew();
    }
    for (std::size_t number = 0; number < office; ++number) {
        ASSERT_THAT(given_way[stranger(number)], SizeIs(1));
        EXPECT_TRUE(take_of_server(stranger(number), 2));
        places.back().renew();
    }
    EXPECT_THAT(given_way["192.0.2.1"], IsEmpty());
    for (std::size_t number = office; number < 2 * office; ++number)
        EXPECT_THAT(given_way[stranger(number)], SizeIs(1));
}

// A stranger who finishes handshakes and then says nothing holds its places no better than one who stops sooner.
TEST_F(Login_Places, GiveWayWhateverStepTheirLoginHasReachedLongestWaitingSinceItFirst) {
    for (std::uint16_t port = 1; port <= 8; ++port) take("192.0.2.1", port);
    for (std::size_t place = 8; place-- > 0;) held[place].renew();
    for (std::uint16_t port = 1; port <= 3; ++port) EXPECT_TRUE(take("192.0.2.2", port));
    EXPECT_THAT(given_way["192.0.2.1"], ElementsAre(8, 7, 6));
}

// Newcomers may take places faster than a far browser answers a step. A login that awaits an answer is only put
// aside: the answer takes a place again, silence ends it after a step's time, and as many as there are places wait so.
TEST_F(Login_Places, OfLoginsAwaitingAnswersArePutAsideForAStepsTimeAndTakenAgainByAnAnswer) {
    using namespace std::chrono_literals;
    const auto step = [&](std::size_t first) {
        for (std::size_t place = first; place < held.size(); ++place) EXPECT_FALSE(held[place].step());
    };
    const auto newcomers = [&](const std::string& network, int count) {
        for (int number = 1; number <= count; ++number) EXPECT_TRUE(take(concat(network, number)));
    };
    newcomers("192.0.2.", 8);
    step(0);
    clock.advance(1s);
    newcomers("198.51.100.", 8);
    EXPECT_TRUE(given_way.empty());
    EXPECT_EQ(quota.size(), 8U);

    // The answer takes the place of the newcomer that has waited longest, which has not had its turn yet.
    const Login_Quota::Give_Way ended = held[0].step();
    ASSERT_TRUE(ended);
    ended();
    EXPECT_THAT(given_way["198.51.100.1"], SizeIs(1));
    clock.advance(Login_Quota::step_time - 1s);
    quota.sweep();
    for (int number = 2; number <= 8; ++number) EXPECT_THAT(given_way[concat("192.0.2.", number)], SizeIs(1));
    EXPECT_THAT(given_way["192.0.2.1"], IsEmpty());

    // Twice as many are put aside as there are places: those that have waited longest end first.
    step(0);
    newcomers("203.0.113.", 8);
    clock.advance(500ms);
    step(held.size() - 8);
    newcomers("203.0.114.", 8);
    EXPECT_THAT(given_way["192.0.2.1"], SizeIs(1));
    for (int number = 2; number <= 8; ++number) EXPECT_THAT(given_way[concat("198.51.100.", number)], SizeIs(1));
    for (int number = 1; number <= 8; ++number) EXPECT_THAT(given_way[concat("203.0.113.", number)], IsEmpty());
    EXPECT_EQ(quota.size(), 8U);
}

TEST_F(Login_Places, GiveWayOnlyOnceTheirLoginCanEnd) {
    for (std::uint16_t port = 1; port <= 8; ++port) hold("192.0.2.1", port);
    EXPECT_FALSE(take("192.0.2.2"));
    held.back().on_give_way([this] { given_way["192.0.2.1"].push_back(8); });
    EXPECT_TRUE(take("192.0.2.2"));
    EXPECT_THAT(given_way["192.0.2.1"], ElementsAre(8));
    EXPECT_FALSE(take("192.0.2.2", 2));
    EXPECT_THAT(refusals(), ElementsAre("refusing web logins, since 8 are under way",
                                        "refusing web logins from 192.0.2.2, which has 1 under way"));
}

TEST_F(Login_Places, CountAnIpv6AddressByItsNetwork) {
    for (std::uint16_t host = 1; host <= 8; ++host) EXPECT_TRUE(take(concat("2001:db8::", host)));
    EXPECT_FALSE(take("2001:db8::ffff:1"));
    EXPECT_TRUE(take("2001:db8:0:1::1"));
    EXPECT_EQ(ways_given("2001:db8::1"), 1U);
    EXPECT_THAT(refusals(), ElementsAre("refusing web logins from 2001:db8::/64, which has 8 under way"));
}

TEST_F(Login_Places, AreFewForTheServerWhateverTheAddresses) {
    Login_Quota server_quota(clock);
    std::vector<Login_Quota::Place> places;
    for (std::size_t host = 0; host < Login_Quota::most_places; ++host) {
        places.push_back(server_quota.take(*ZV_Endpoint_Both::parse(concat("10.0.", host / 256, ".", host % 256), 1)));
        ASSERT_TRUE(places.back());
    }
    EXPECT_FALSE(server_quota.take(*ZV_Endpoint_Both::parse("192.0.2.1", 1)));
    EXPECT_THAT(refusals(), ElementsAre("refusing web logins, since 256 are under way"));
    places.pop_back();
    EXPECT_TRUE(server_quota.take(*ZV_Endpoint_Both::parse("192.0.2.1", 1)));
    places.clear();
    EXPECT_EQ(server_quota.size(), 0U);
}

TEST_F(Login_Places, RefusalsAreLoggedOnceForEachAddressInAPause) {
    for (std::uint16_t port = 1; port <= 4; ++port) hold("192.0.2.1", port);
    for (std::uint16_t port = 1; port <= 4; ++port) hold("192.0.2.2", port);
    for (int round = 0; round < 100; ++round) {
        take("192.0.2.1", 100);
        take("192.0.2.2", 100);
    }
    EXPECT_THAT(refusals(), SizeIs(2));
    clock.advance(Login_Quota::log_pause);
    take("192.0.2.1", 100);
    EXPECT_THAT(refusals(), SizeIs(3));
    EXPECT_EQ(refusals().back(), "refusing web logins from 192.0.2.1, which has 4 under way");

    held.clear();
    for (std::size_t host = 0; quota.size() < 8; ++host) hold(concat("10.0.0.", host));
    for (int round = 0; round < 100; ++round) take("198.51.100.1");
    EXPECT_THAT(refusals(), SizeIs(4));
    EXPECT_EQ(refusals().back(), "refusing web logins, since 8 are under way");
}

TEST_F(Login_Places, RefusalsOfMoreAddressesThanAreRememberedShareALine) {
    // Each address holds two places of a full server, and is refused a third.
    Login_Quota server_quota(clock);
    constexpr std::size_t full_at_once = Login_Quota::most_places / 2;
    const auto address = [](std::size_t number) {
        return *ZV_Endpoint_Both::parse(concat("10.0.", number / 256, ".", number % 256), 1);
    };
    const auto fill_and_refuse = [&](std::size_t first) {
        std::vector<Login_Quota::Place> places;
        for (std::size_t number = first; number < first + full_at_once; ++number) {
            for (int place = 0; place < 2; ++place) places.push_back(server_quota.take(address(number)));
        }
        for (std::size_t number = first; number < first + full_at_once; ++number) {
            EXPECT_FALSE(server_quota.take(address(number)));
            EXPECT_FALSE(server_quota.take(address(number)));
        }
    };
    constexpr std::size_t rounds = Login_Quota::most_refused_addresses / full_at_once + 2;
    for (std::size_t round = 0; round < rounds; ++round) fill_and_refuse(round * full_at_once);
    EXPECT_THAT(refusals(), SizeIs(Login_Quota::most_refused_addresses + 1));

    clock.advance(Login_Quota::log_pause);
    fill_and_refuse(0);
    EXPECT_THAT(refusals(), SizeIs(Login_Quota::most_refused_addresses + 1 + full_at_once));
}

} // namespace
} // namespace com::zentravox::test
