#include "server/webrtc/session/login_quota.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "strings/concat.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::test {
namespace {

using server::webrtc::Login_Quota;
using testing::SizeIs;

struct Login_Places : testing::Test {
    bool take(const std::string& address, std::uint16_t port = 1) {
        Login_Quota::Place place = quota.take(*ZV_Endpoint_Both::parse(address, port));
        const bool is_taken = static_cast<bool>(place);
        if (place) held.push_back(std::move(place));
        return is_taken;
    }

    std::vector<std::string> refusals() const {
        std::vector<std::string> messages;
        for (const auto& record : log.records()) {
            if (record.message.starts_with("refusing web logins")) messages.push_back(record.message);
        }
        return messages;
    }

    Manual_Clock clock;
    Login_Quota quota{clock};
    std::vector<Login_Quota::Place> held;
    const Log_Capture log;
};

TEST_F(Login_Places, AreFewForOneAddressWhateverItsPorts) {
    for (std::uint16_t port = 1; port <= Login_Quota::most_places_per_address; ++port)
        EXPECT_TRUE(take("192.0.2.1", port));
    EXPECT_FALSE(take("192.0.2.1", 100));
    EXPECT_TRUE(take("192.0.2.2"));
    EXPECT_TRUE(take("2001:db8::1"));

    held.front().reset();
    held.front().reset();
    EXPECT_TRUE(take("192.0.2.1", 100));
    EXPECT_FALSE(take("192.0.2.1", 101));
    EXPECT_EQ(quota.size(), Login_Quota::most_places_per_address + 2);
}

TEST_F(Login_Places, AreFewForTheServerWhateverTheAddresses) {
    for (std::size_t host = 0; host < Login_Quota::most_places; ++host) {
        ASSERT_TRUE(take(concat("10.0.", host / 256, ".", host % 256)));
    }
    EXPECT_FALSE(take("192.0.2.1"));
    held.pop_back();
    EXPECT_TRUE(take("192.0.2.1"));
    held.clear();
    EXPECT_EQ(quota.size(), 0U);
}

TEST_F(Login_Places, RefusalsAreLoggedOnceForEachAddressInAPause) {
    for (std::uint16_t port = 1; port <= Login_Quota::most_places_per_address; ++port) take("192.0.2.1", port);
    for (std::uint16_t port = 1; port <= Login_Quota::most_places_per_address; ++port) take("192.0.2.2", port);
    for (int round = 0; round < 100; ++round) {
        take("192.0.2.1", 100);
        take("192.0.2.2", 100);
    }
    EXPECT_THAT(refusals(), SizeIs(2));
    clock.advance(Login_Quota::log_pause);
    take("192.0.2.1", 100);
    EXPECT_THAT(refusals(), SizeIs(3));
    EXPECT_EQ(refusals().back(), "refusing web logins from 192.0.2.1, which has 4 under way");

    for (std::size_t host = 0; quota.size() < Login_Quota::most_places; ++host)
        take(concat("10.0.", host / 256, ".", host % 256));
    for (int round = 0; round < 100; ++round) take("198.51.100.1");
    EXPECT_THAT(refusals(), SizeIs(4));
}

TEST_F(Login_Places, RefusalsOfMoreAddressesThanAreRememberedShareALine) {
    constexpr std::size_t full_at_once = Login_Quota::most_places / Login_Quota::most_places_per_address;
    const auto address = [](std::size_t number) { return concat("10.0.", number / 256, ".", number % 256); };
    const auto fill_and_refuse = [&](std::size_t first) {
        for (std::size_t number = first; number < first + full_at_once; ++number) {
            for (std::uint16_t port = 1; port <= Login_Quota::most_places_per_address; ++port)
                ASSERT_TRUE(take(address(number), port));
            EXPECT_FALSE(take(address(number), 100));
            EXPECT_FALSE(take(address(number), 101));
        }
        held.clear();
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
