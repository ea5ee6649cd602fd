#include "browser/browser.hpp"
#include "browser/delaying_relay.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include <gmock/gmock.h>

#include "support/wait.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

using Json = nlohmann::json;
using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr int native_pitch = 440;
constexpr int browser_pitch = 700;

struct Chromium : testing::Test {
    /// Makes a visitor in the page, under this name, and answers its client ID.
    std::uint16_t join(const std::string& name, const Server& server, const std::string& address = "127.0.0.1",
                       Json properties = {}) {
        properties["client_nickname"] = name;
        return browser.evaluate("(window.", name, " = new Visitor()).join('", address, "', ", server.port(), ", ",
                                properties.dump(), ", ", browser_pitch, ")");
    }

    int request(const std::string& name, const std::string& type, const Json& payload) {
        return browser.evaluate(name, ".request('", type, "', ", payload.dump(), ")")["code"];
    }

    Browser browser;
    std::optional<Server_Library> server_library{std::in_place};
    Client_Library client_library;
};

struct Binding {
    const char* name;
    const char* bound;
    const char* reached;
};

struct Chromium_On : Chromium, testing::WithParamInterface<Binding> {};

TEST_P(Chromium_On, JoinsMovesWritesAndTalks) {
    if (std::string_view(GetParam().reached).find(':') != std::string_view::npos && !std::getenv("ZVX_IPV6_BROWSERS")) {
        GTEST_SKIP() << "no device for browsers over IPv6";
    }
    Server server(32, GetParam().bound);
    const auto studio = server.create_channel("Stüdio | 1", {{CHANNEL_CODEC_IS_UNENCRYPTED, "0"}});
    User ann("Ann", server, {.channel = studio});

    const auto web = join("Web", server, GetParam().reached);
    EXPECT_EQ(server.get(zvxserver_getClientVariableAsString, web, CLIENT_PLATFORM), "Web");
    const Json channels = browser.evaluate(
        "await Web.take('channelListFinished'), Web.takeAll('channelList').flatMap((list) => list.channelProperties)");
    const auto listed = std::ranges::find(channels, std::to_string(studio),
                                          [](const Json& channel) { return channel["channelId"].get<std::string>(); });
    ASSERT_NE(listed, channels.end()) << channels;
    EXPECT_EQ((*listed)["properties"]["name"], "Stüdio | 1");
    EXPECT_EQ((*listed)["properties"]["flagPermanent"], true);

    ASSERT_EQ(
        request("Web", "clientMove", {{"clientId", web}, {"channelId", std::to_string(studio)}, {"password", ""}}),
        ERROR_ok);
    const Json seen = browser.evaluate("Web.take('clientMoved', (move) => move.clients[0].id == ", ann.id(), ")");
    EXPECT_EQ(seen["newChannelId"], std::to_string(studio));
    EXPECT_EQ(seen["clients"][0]["properties"]["nickname"], "Ann");

    ASSERT_EQ(request("Web", "sendTextMessage",
                      {{"targetMode", TEXT_TARGET_CLIENT}, {"target", ann.id()}, {"message", "Hello, Ann"}}),
              ERROR_ok);
    ann.await("onTextMessageEvent", {TEXT_TARGET_CLIENT, any, web, "Web", any, "Hello, Ann"});
    ASSERT_EQ(ann.request(zvxclient_requestSendPrivateTextMsg, "Hello, \"Web\"", web), ERROR_ok);
    EXPECT_EQ(browser.evaluate("Web.take('textMessage', (text) => text.invokerName == 'Ann')")["msg"],
              "Hello, \"Web\"");

    ann.headset().say_tone(native_pitch);
    EXPECT_TRUE(ann.headset().hears_tone(browser_pitch));
    EXPECT_EQ(browser.evaluate("Web.hearTone(", ann.id(), ", ", native_pitch, ")"), true);

    browser.evaluate("Web.close()");
    server.events().await("onClientDisconnectedEvent", {web});
}

// Left to the routing table, the reply to 127.0.0.2 would leave from 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(All, Chromium_On,
                         testing::Values(Binding{"Loopback", "127.0.0.1", "127.0.0.1"},
                                         Binding{"Wildcard", "0.0.0.0", "127.0.0.2"}, Binding{"Ipv6", "::1", "::1"}),
                         [](const auto& test) { return test.param.name; });

TEST_F(Chromium, GetsAThousandChannels) {
    Server server;
    std::set<std::string> created{std::to_string(server.default_channel())};
    while (created.size() < 1000)
        created.insert(std::to_string(server.create_channel(concat("Room ", created.size()))));

    join("Web", server);
    const Json listed = browser.evaluate(
        "await Web.take('channelListFinished'), ",
        "Web.takeAll('channelList').flatMap((list) => list.channelProperties).map((channel) => channel.channelId)");
    EXPECT_EQ(listed.size(), created.size());
    EXPECT_EQ(listed.get<std::set<std::string>>(), created);
}

TEST_F(Chromium, IsToldWhyItIsRefused) {
    Server server;
    server.set(VIRTUALSERVER_PASSWORD, "secret");
    EXPECT_THAT([&] { join("Web", server); }, ThrowsMessage<std::runtime_error>(HasSubstr("invalid server password")));
    EXPECT_THAT(
        [&] {
            join("Web", server, "127.0.0.1", {{"client_platform", "Forged"}});
        },
        ThrowsMessage<std::runtime_error>(HasSubstr("client is modified")));
}

TEST_F(Chromium, HearsAnotherBrowserUntilTheServerStopsAndThenMeetsItsSuccessor) {
    std::optional<Server> server(std::in_place);
    const auto one = join("One", *server);
    const auto two = join("Two", *server);
    const auto identity = server->get(zvxserver_getClientVariableAsString, one, CLIENT_UNIQUE_IDENTIFIER);
    EXPECT_EQ(browser.evaluate("One.hearTone(", two, ", ", browser_pitch, ")"), true);

    server.reset();
    server_library.reset();
    browser.evaluate("Promise.all([One.closed, Two.closed])");
    browser.evaluate("One.take('clientMoved', (move) => move.visibility == 2 && move.clients[0].id == ", one, ")");

    server_library.emplace();
    server.emplace();
    EXPECT_EQ(server->get(zvxserver_getClientVariableAsString, join("One", *server), CLIENT_UNIQUE_IDENTIFIER),
              identity);
}

// An office behind one router, far away: its browsers log in together when a meeting begins.
TEST_F(Chromium, ACrowdBehindOneFarAddressLogsInAtOnce) {
    constexpr int crowd = 20;
    Server server;
    const Delaying_Relay router(server.address(), server.port(), std::chrono::milliseconds(50));
    const Json outcomes = browser.evaluate("Visitor.crowd(", crowd, ", '", server.address(), "', ", router.port(), ")");
    ASSERT_EQ(outcomes.size(), crowd);
    for (const Json& outcome : outcomes) EXPECT_TRUE(outcome.is_number()) << "milliseconds or failures: " << outcomes;
}

// Nothing follows the answer to a login that would make the browser ask for it again.
TEST_F(Chromium, LogsInWhenTheAnswerToItsLoginIsLost) {
    constexpr std::uint8_t application_data = 23;
    constexpr std::size_t larger_than_the_others = 400; ///< The login message of the browser.
    Server server;
    std::optional<std::uint16_t> login_port;
    bool has_sent_login = false;
    std::atomic<bool> is_lost = false;
    const Delaying_Relay router(
        server.address(), server.port(), std::chrono::milliseconds(5),
        [&](Delaying_Relay::Way way, std::uint16_t port, std::span<const std::uint8_t> datagram) {
            if (!login_port) login_port = port;
            if (port != *login_port || datagram[0] != application_data) return false;
            if (way == Delaying_Relay::Way::to_server) {
                has_sent_login = has_sent_login || datagram.size() > larger_than_the_others;
                return false;
            }
            return has_sent_login && !is_lost.exchange(true);
        });
    const Json outcome = browser.evaluate("Visitor.crowd(1, '", server.address(), "', ", router.port(), ")");
    EXPECT_TRUE(is_lost);
    EXPECT_TRUE(outcome[0].is_number()) << outcome;
}

// A browser answers only one HelloVerifyRequest: the cookie that it got must still be good when its repeated hello
// gets through at last.
TEST_F(Chromium, LogsInWhenItsHellosWithTheCookieAreLostForSeconds) {
    constexpr std::uint8_t handshake = 22, client_hello = 1;
    constexpr std::size_t message_type_at = 13, message_number_at = 17;
    constexpr auto lost_for = std::chrono::milliseconds(2500);
    Server server;
    std::mutex mutex;
    std::map<std::uint16_t, std::chrono::steady_clock::time_point> first_cookie_hellos;
    const Delaying_Relay router(
        server.address(), server.port(), std::chrono::milliseconds(20),
        [&](Delaying_Relay::Way way, std::uint16_t port, std::span<const std::uint8_t> datagram) {
            // The hello with the cookie is the second message, and it may come in pieces.
            const bool is_cookie_hello = way == Delaying_Relay::Way::to_server &&
                                         datagram.size() > message_number_at + 1 && datagram[0] == handshake &&
                                         datagram[message_type_at] == client_hello &&
                                         (datagram[message_number_at] | datagram[message_number_at + 1]) != 0;
            if (!is_cookie_hello) return false;
            const auto now = std::chrono::steady_clock::now();
            const std::lock_guard lock(mutex);
            return now - first_cookie_hellos.try_emplace(port, now).first->second < lost_for;
        });
    const Json outcome = browser.evaluate("Visitor.crowd(1, '", server.address(), "', ", router.port(), ")");
    const std::lock_guard lock(mutex);
    EXPECT_EQ(first_cookie_hellos.size(), 2U); // the login's and the session's
    EXPECT_TRUE(outcome[0].is_number()) << outcome;
}

// On a lossy link a browser's SCTP backs its resends off, and may say nothing for longer than a login waits for
// progress; its connectivity checks still come.
TEST_F(Chromium, LogsInWhenItsLinkCarriesNothingButItsChecksForLongerThanALoginWaits) {
    constexpr std::uint8_t application_data = 23;
    constexpr auto silent_for = std::chrono::seconds(12);
    Server server;
    std::mutex mutex;
    std::optional<std::uint16_t> login_port;
    std::optional<std::chrono::steady_clock::time_point> silent_since;
    const Delaying_Relay router(
        server.address(), server.port(), std::chrono::milliseconds(20),
        [&](Delaying_Relay::Way way, std::uint16_t port, std::span<const std::uint8_t> datagram) {
            const std::lock_guard lock(mutex);
            if (!login_port) login_port = port;
            if (port != *login_port || way != Delaying_Relay::Way::to_server || datagram[0] != application_data)
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (!silent_since) silent_since = now;
            return now - *silent_since < silent_for;
        });
    const Json outcome = browser.evaluate("Visitor.crowd(1, '", server.address(), "', ", router.port(), ")");
    EXPECT_TRUE(outcome[0].is_number()) << outcome;
}

// The server answers anybody's connectivity checks for logins, so a login whose server has fallen silent, its close
// lost too, still looks connected: the page must see for itself that nothing comes.
TEST_F(Chromium, GivesUpALoginWhoseServerHasFallenSilent) {
    constexpr std::uint8_t first_dtls = 20, last_dtls = 63, application_data = 23;
    Server server;
    std::optional<std::uint16_t> login_port;
    bool is_silent = false;
    const Delaying_Relay router(
        server.address(), server.port(), std::chrono::milliseconds(5),
        [&](Delaying_Relay::Way way, std::uint16_t port, std::span<const std::uint8_t> datagram) {
            if (!login_port) login_port = port;
            if (port != *login_port || way != Delaying_Relay::Way::to_client) return false;
            // From the first record after the handshake on, the server's DTLS is lost, and only its STUN comes.
            is_silent = is_silent || datagram[0] == application_data;
            return is_silent && datagram[0] >= first_dtls && datagram[0] <= last_dtls;
        });
    const Json outcome = browser.evaluate("Visitor.crowd(1, '", server.address(), "', ", router.port(), ")");
    EXPECT_EQ(outcome, Json::array({"the server has sent nothing for 30 seconds"}));
}

// The server keeps a session that has not become a client while its browser checks the connection, so a session whose
// handshake never gets through must be given up by the page.
TEST_F(Chromium, GivesUpASessionWhoseServerHasFallenSilentBeforeItsWelcome) {
    constexpr std::uint8_t first_dtls = 20, last_dtls = 63, application_data = 23;
    Server server;
    // Only the pair of candidates that a connection has chosen carries its DTLS.
    std::optional<std::uint16_t> login_port, session_port;
    std::atomic<bool> has_logged_in = false;
    const Delaying_Relay router(
        server.address(), server.port(), std::chrono::milliseconds(5),
        [&](Delaying_Relay::Way way, std::uint16_t port, std::span<const std::uint8_t> datagram) {
            const bool is_dtls = datagram[0] >= first_dtls && datagram[0] <= last_dtls;
            if (way == Delaying_Relay::Way::to_server && is_dtls) {
                if (!login_port) login_port = port;
                if (!session_port && port != *login_port) session_port = port;
            }
            if (way == Delaying_Relay::Way::to_client && port == login_port && datagram[0] == application_data)
                has_logged_in = true;
            return port == session_port && way == Delaying_Relay::Way::to_client && is_dtls;
        });
    const Json outcome = browser.evaluate("Visitor.crowd(1, '", server.address(), "', ", router.port(), ")");
    EXPECT_TRUE(has_logged_in);
    EXPECT_EQ(outcome, Json::array({"the server has sent nothing for 30 seconds"}));
}

TEST_F(Chromium, ACrowdBehindOneAddressLogsInOverALinkThatLosesATenthOfItsDatagramsEachWay) {
    constexpr int crowd = 10;
    Server server;
    std::mt19937 random(crowd);
    std::bernoulli_distribution is_lost(0.1);
    // One relay for all rounds: another would take ports that the sessions of the round before still hold.
    const Delaying_Relay router(
        server.address(), server.port(), std::chrono::milliseconds(20),
        [&](Delaying_Relay::Way, std::uint16_t, std::span<const std::uint8_t>) { return is_lost(random); });
    for (int round = 0; round < 3; ++round) {
        const Json outcomes =
            browser.evaluate("Visitor.crowd(", crowd, ", '", server.address(), "', ", router.port(), ")");
        ASSERT_EQ(outcomes.size(), crowd);
        for (const Json& outcome : outcomes)
            EXPECT_TRUE(outcome.is_number()) << "round " << round << ", milliseconds or failures: " << outcomes;
    }
}

// Were the port to close first, a page would learn of the stop only once its connectivity checks went unanswered.
TEST_F(Chromium, EveryBrowserOfAStoppingServerIsToldWhyAndSeesItsConnectionCloseBeforeThePortDoes) {
    constexpr int crowd = 30;
    constexpr std::uint8_t alert = 21;
    constexpr double soon_ms = 5000;
    std::optional<Server> server(std::in_place, crowd + 2);
    std::mutex mutex;
    std::set<std::uint16_t> alerted;
    std::atomic<bool> is_stopping = false;
    const Delaying_Relay router(
        server->address(), server->port(), std::chrono::milliseconds(5),
        [&](Delaying_Relay::Way way, std::uint16_t port, std::span<const std::uint8_t> datagram) {
            if (way == Delaying_Relay::Way::to_client && is_stopping && datagram[0] == alert) {
                const std::lock_guard lock(mutex);
                alerted.insert(port);
            }
            return false;
        });
    ASSERT_EQ(browser.evaluate("Visitor.gather(", crowd, ", '", server->address(), "', ", router.port(), ")").size(),
              crowd);

    const double stopped = browser.evaluate("performance.now()");
    is_stopping = true;
    server.reset();
    const Json endings = browser.evaluate("Visitor.endings(", stopped, ")");
    for (const Json& ending : endings) {
        EXPECT_TRUE(ending["told"]) << endings;
        EXPECT_LT(ending["ended"].get<double>(), soon_ms) << endings;
    }
    const std::lock_guard lock(mutex);
    EXPECT_EQ(alerted.size(), crowd);
}

TEST_F(Chromium, ShowsTheExamplePage) {
    Server server;
    User ann("Ann", server);
    browser.evaluate("document.forms[0].port.value = ", server.port(), ", document.forms[0].requestSubmit()");
    const auto web = ann.await("onClientMoveEvent").number(0);
    EXPECT_EQ(server.get(zvxserver_getClientVariableAsString, static_cast<std::uint16_t>(web), CLIENT_NICKNAME),
              "Browser");
    EXPECT_TRUE(eventually([&] { return browser.evaluate("!!document.querySelector('audio')?.srcObject") == true; }));
}

} // namespace
} // namespace com::zentravox::test
