#include <atomic>
#include <filesystem>
#include <list>
#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "common/commands/parameter_builder.hpp"
#include "common/encryption/crypt.hpp"
#include "common/packet/outgoing_command.hpp"
#include "server/keys/server_keys.hpp"
#include "server/webrtc/media/rtp.hpp"
#include "server/webrtc/memory_browser.hpp"
#include "server/webrtc/session/full_session.hpp"
#include "server/webrtc/session/login_session.hpp"
#include "support/hex.hpp"
#include "support/log_capture.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

TEST(Web_Stacks, LeaveNoThreadOrDescriptorAndStartAgain) {
    const auto count = [](const char* folder) {
        return std::distance(std::filesystem::directory_iterator(folder), {});
    };
    Function_Timer keeps_the_timer_thread(1000, "test", [](std::uint64_t) {});
    keeps_the_timer_thread.insertTimerEvent();
    const auto threads = count("/proc/self/task");
    const auto descriptors = count("/proc/self/fd");

    for (int run = 0; run < 2; ++run) {
        Web_Rig rig;
        Memory_Browser(rig).connect();
    }
    EXPECT_EQ(count("/proc/self/fd"), descriptors);
    EXPECT_TRUE(eventually([&] { return count("/proc/self/task") <= threads; }));
}

struct Web_Login : testing::Test, Web_Rig {
    explicit Web_Login(std::size_t login_places = webrtc::Login_Quota::most_places,
                       Sctp_Time sctp_time = Sctp_Time::real,
                       std::size_t lingering_places = webrtc::Server::most_lingering_sessions)
        : Web_Rig(login_places, sctp_time, lingering_places) {}

    Browser_Login greet(Memory_Browser& browser) {
        browser.connect();
        return Browser_Login(browser.await("serverhello"));
    }

    /// The server's credentials.
    ParameterParser log_in() {
        Memory_Browser browser(*this);
        const Browser_Login login = greet(browser);
        browser.send(login.message());
        return login.credentials_of(browser.await("serverlogin"));
    }

    static std::string clientinit(const std::string& version = "1.0.0 [Build: 1767225600]") {
        return "clientinit client_nickname=Web client_input_hardware=1 client_output_hardware=1 " +
               signed_version("Web", version);
    }

    /// Also makes sure that all that was sent before has been dealt with.
    static std::string request(Memory_Browser& browser, const std::string& command = "clientupdate") {
        browser.send(command + " return_code=done");
        return browser.await("done");
    }
};

TEST_F(Web_Login, IgnoresMisshapenMessagesAndAnswersOnce) {
    Memory_Browser browser(*this);
    Browser_Login login = greet(browser);
    for (const std::size_t size : {127U, 257U}) {
        login.credentials_size = size;
        browser.send(login.message());
    }
    browser.send("login pk=! iv cred=A");
    login.credentials_size = 256;
    browser.send(login.message(), webrtc::Payload_Protocol::binary);
    browser.send(text_of(from_hex("03010000000000000000"
                                  "0000")),
                 webrtc::Payload_Protocol::control, 1);
    browser.send(text_of(from_hex("03000000000000000002"
                                  "000078")),
                 webrtc::Payload_Protocol::control, 1);
    browser.send(text_of(from_hex("03000000000000000001"
                                  "000078")),
                 webrtc::Payload_Protocol::control, 2);
    browser.run_until([&] { return browser.acknowledged_channels.size() > 1; });
    EXPECT_THAT(browser.acknowledged_channels, ElementsAre(0, 2));
    EXPECT_THAT(browser.texts, IsEmpty());

    browser.send(login.message());
    browser.send(login.message());
    browser.await_close();
    ASSERT_THAT(browser.texts, ElementsAre(StartsWith("serverlogin cred=")));

    const ParameterParser credentials = login.credentials_of(browser.texts.front());
    Memory_Browser session(*this);
    ASSERT_TRUE(session.check(credentials));
    Bytes identity = from_hex("30460220");
    Byte_Writer(identity)
        .bytes(login.identity.public_key->get_x())
        .bytes(from_hex("0220"))
        .bytes(login.identity.public_key->get_y());
    EXPECT_EQ(web_server->transmission().session_identity(session.origin.peer),
              Crypt::getHashValue(Crypt::encodeBase64(identity)));
}

TEST_F(Web_Login, AHelloInPiecesIsAskedForItsCookieAsTheWholeHelloIsAndThenGetsIn) {
    Memory_Browser first(*this);
    ASSERT_TRUE(first.is_greeted());
    std::uint16_t port = 50000;
    // The answer without its cookie, which is the peer's own.
    const auto answer = [&](const std::vector<Bytes>& datagrams) -> std::optional<Bytes> {
        constexpr std::size_t cookie_at = 13 + 12 + 3;
        const Packet_Origin origin{.peer = *ZV_Endpoint_Both::parse("203.0.113.9", ++port)};
        for (const Bytes& datagram : datagrams) web_server->handlePacket(datagram, origin);
        settle();
        const auto& answers = sent[port];
        if (answers.empty()) return std::nullopt;
        EXPECT_EQ(answers.size(), 1U);
        const Bytes& request = answers.front();
        if (request.size() <= cookie_at) return request;
        EXPECT_TRUE(web_server->credentials().cookies.is_valid(Byte_View(request).subspan(cookie_at), origin.peer));
        return Bytes(request.begin(), request.begin() + cookie_at);
    };
    // The first piece ends 20 bytes before the hello does, and so after the cookie.
    const auto in_two = [](const Bytes& hello) { return in_pieces(hello, hello.size() - 13 - 12 - 20); };
    const auto numbered = [](Bytes hello, std::uint64_t record_number, std::uint16_t message_number) {
        const std::size_t record_number_at = 5, message_number_at = 13 + 4;
        for (std::size_t byte = 0; byte < 6; ++byte)
            hello[record_number_at + byte] = static_cast<std::uint8_t>(record_number >> (40 - 8 * byte));
        store_big_endian(hello.data() + message_number_at, message_number);
        return hello;
    };
    // A first hello, one that comes again with a cookie that has run out or with the longest cookie, one of a newer
    // DTLS, and one in the highest numbers that mbedtls answers.
    const Bytes hello = respelt(first.last_sent, 0, 0, {});
    const std::size_t minor_version_at = 13 + 12 + 1;
    Bytes newer = hello;
    newer[minor_version_at] = 0xfc;
    for (const Bytes& variant : {hello, respelt(hello, 5, 1, Bytes(32, 7)), respelt(hello, 5, 1, Bytes(255, 7)), newer,
                                 numbered(hello, 0xfffffffffffe, 0xffff)}) {
        const auto whole = answer({variant});
        ASSERT_TRUE(whole);
        const auto [beginning, end] = in_two(variant);
        EXPECT_EQ(answer({beginning, end}), whole);
    }
    // DTLS 1.0 alone gets no cookie: as a whole it is refused with an alert, in pieces with silence.
    Bytes older = hello;
    older[minor_version_at] = 0xff;
    const auto [beginning, end] = in_two(older);
    EXPECT_FALSE(answer({beginning, end}));
    const auto alert = answer({older});
    EXPECT_TRUE(alert && alert->front() == 21);
    // mbedtls has no record number left to answer a hello in the last one, whole or in pieces.
    const Bytes last = numbered(hello, 0xffffffffffff, 0);
    const auto [last_beginning, last_end] = in_two(last);
    EXPECT_FALSE(answer({last_beginning, last_end}));
    EXPECT_FALSE(answer({last}));

    Memory_Browser browser(*this);
    browser.hello_piece = 100;
    const Browser_Login login = greet(browser);
    browser.send(login.message());
    EXPECT_THAT(browser.await(), StartsWith("serverlogin"));
}

TEST_F(Web_Login, EndsInSilenceWithoutAProof) {
    for (const auto spoil : {
             +[](Browser_Login& login) { login.server_iv[0] ^= 1; },
             +[](Browser_Login& login) { login.ephemeral_point[0] ^= 1; },
             +[](Browser_Login& login) { login.key[0] ^= 1; },
             +[](Browser_Login& login) { login.credentials_size = 128; },
         }) {
        Memory_Browser browser(*this);
        Browser_Login login = greet(browser);
        spoil(login);
        browser.send(login.message());
        browser.await_close();
        EXPECT_THAT(browser.texts, IsEmpty());
    }
}

TEST_F(Web_Login, AnAnswerWhoseDatagramsAreLostIsSentAgainAndTheLoginEndsOnceItHasArrived) {
    Memory_Browser browser(*this);
    const Browser_Login login = greet(browser);
    browser.send(login.message());
    browser.exchange();
    settle();
    ASSERT_THAT(sent[browser.origin.peer.get_port()], Not(IsEmpty()));
    sent.clear();

    const ParameterParser credentials = login.credentials_of(browser.await("serverlogin"));
    browser.await_close();
    EXPECT_FALSE(web_server->findSessionByEndpoint(browser.origin.peer));
    Memory_Browser session(*this);
    EXPECT_TRUE(session.check(credentials));
}

TEST_F(Web_Login, NothingWaitsForEver) {
    Memory_Browser greeted(*this), lingering(*this), late(*this);
    greet(greeted);
    const ParameterParser used = log_in(), unused = log_in();
    lingering.check(used);
    lingering.connect();

    pass(10s);
    EXPECT_TRUE(web_server->findSessionByEndpoint(greeted.origin.peer));
    EXPECT_TRUE(lingering.check(used));
    pass(1ms);
    greeted.await_close();
    EXPECT_FALSE(late.check(unused));

    for (int seconds = 10; seconds < 60; seconds += 5) {
        EXPECT_TRUE(lingering.check(used));
        pass(5s);
    }
    lingering.await_close();
}

// A network may deliver a copy of a hello late, after the handshake that the hello began.
TEST_F(Web_Login, AHelloThatComesAgainAfterItsHandshakeEndsNeitherConnection) {
    Memory_Browser browser(*this);
    const Browser_Login login = greet(browser);
    ASSERT_THAT(browser.hellos, SizeIs(2)); // without the cookie, and with it
    browser.send_datagram(browser.hellos.back());
    browser.send(login.message());
    const ParameterParser credentials = login.credentials_of(browser.await("serverlogin"));

    Memory_Browser session(*this);
    session.check(credentials);
    session.connect();
    session.send_datagram(session.hellos.back());
    session.send(clientinit());
    EXPECT_THAT(session.await(), HasSubstr(R"("type":"initServer")"));
}

// A browser whose SCTP is slow to get through a lossy link still checks its connection.
TEST_F(Web_Login, LastsWhileItsBrowserMovesOnOrChecksItsConnectionButNoLongerThanItsLimit) {
    Memory_Browser moving(*this), checking(*this), silent(*this);
    for (Memory_Browser* browser : {&moving, &checking, &silent}) greet(*browser);
    const ParameterParser login(ParameterBuilder("login")
                                    .add("ice-ufrag", "Login")
                                    .add("ice-pwd", std::string(server::keys::web_login_password()))
                                    .getResult());
    const auto is_open = [&](const Memory_Browser& browser) {
        return !!web_server->findSessionByEndpoint(browser.origin.peer);
    };
    for (const auto until : {8s, 16s, 24s}) {
        pass(8s);
        // A record that only the browser can make, though no login message.
        moving.send("login");
        moving.exchange();
        ASSERT_TRUE(checking.check(login));
        settle();
        EXPECT_TRUE(is_open(moving)) << until.count();
        EXPECT_TRUE(is_open(checking)) << until.count();
        EXPECT_EQ(is_open(silent), until < webrtc::Server::idle_limit) << until.count();
    }
    pass(webrtc::Login_Session::longest_login - 24s);
    EXPECT_FALSE(is_open(moving));
    EXPECT_FALSE(is_open(checking));
}

// Anyone may send a check with the credentials of logins, with the address of any endpoint on it: a stranger's, or a
// newcomer's at the endpoint of a browser that has vanished.
TEST_F(Web_Login, ChecksKeepNoLoginWhoseHandshakeIsNotOverBeyondItsIdleLimit) {
    Memory_Browser answered(*this), held_back(*this);
    // The server has sent its flight, and the browser says no more.
    answered.is_greeted(), answered.is_greeted();
    // A cookie round, and the hello that opens a login; nothing runs its lane's turns meanwhile.
    held_back.step(), held_back.step();
    const ParameterParser login(ParameterBuilder("login")
                                    .add("ice-ufrag", "Login")
                                    .add("ice-pwd", std::string(server::keys::web_login_password()))
                                    .getResult());
    for (Memory_Browser* browser : {&answered, &held_back}) {
        ASSERT_TRUE(web_server->findSessionByEndpoint(browser->origin.peer));
        Memory_Browser checking(*this, browser->origin);
        for (auto elapsed = 0s; elapsed <= webrtc::Server::idle_limit; elapsed += 2s) {
            ASSERT_TRUE(checking.check(login));
            clock.advance(2s);
        }
    }
    web_server->sweepIdleSessions();
    for (const Memory_Browser* browser : {&answered, &held_back}) {
        EXPECT_FALSE(web_server->findSessionByEndpoint(browser->origin.peer));
        sent.erase(browser->origin.peer.get_port());
        Memory_Browser newcomer(*this, browser->origin);
        greet(newcomer);
    }
}

/// Its SCTP timers run only as the test moves the clock.
struct Web_Login_On_The_Clock : Web_Login {
    Web_Login_On_The_Clock() : Web_Login(webrtc::Login_Quota::most_places, Sctp_Time::clock) {}
};

bool carries_chunk(Byte_View sctp_packet, std::uint8_t type) {
    constexpr std::size_t common_header_size = 12;
    for (std::size_t at = common_header_size; at + 4 <= sctp_packet.size();) {
        if (sctp_packet[at] == type) return true;
        const std::size_t length = load_big_endian<std::uint16_t>(&sctp_packet[at + 2]);
        if (length < 4) return false;
        at += (length + 3) / 4 * 4;
    }
    return false;
}

bool carries_data(Byte_View sctp_packet) {
    constexpr std::uint8_t data = 0;
    return carries_chunk(sctp_packet, data);
}

// A lossy link, or a crowd waiting for its turns, may take a second or more over a handshake. Meanwhile the
// association has sent nothing, and so has neither lost anything nor measured a round trip: its first loss after the
// handshake is met after the first timeout, as any first loss is.
TEST_F(Web_Login_On_The_Clock, AMessageLostRightAfterASlowHandshakeIsSentAgainAfterTheFirstTimeout) {
    const ParameterParser credentials = log_in();
    const auto login = [](Memory_Browser& browser) { browser.is_greeted(); }; // a cookie round, and the answer
    // The server's side of the handshake is over, and its last flight waits: the browser's side is not.
    const auto answered_login = [](Memory_Browser& browser) { browser.is_greeted(), browser.is_greeted(); };
    const auto session = [&](Memory_Browser& browser) {
        browser.check(credentials);
        for (int flight = 0; flight < 3; ++flight) browser.is_greeted();
    };
    for (const auto& begin :
         std::initializer_list<std::function<void(Memory_Browser&)>>{login, answered_login, session}) {
        Memory_Browser browser(*this);
        begin(browser);
        ASSERT_TRUE(web_server->findSessionByEndpoint(browser.origin.peer));
        // The stack measures round trips on the real clock, and runs its timers on the test's.
        std::this_thread::sleep_for(1s);
        pass(1s);

        const auto associating = std::chrono::steady_clock::now();
        browser.shake_hands();
        browser.loses = carries_data;
        browser.open_channel();
        ASSERT_THAT(browser.acknowledged_channels, IsEmpty());
        browser.loses = nullptr;
        // The stack leaves alone what it sent more recently than its estimate of a round trip, which is three times
        // the longest that it has measured at most, and so bounded by three times the association's life.
        std::this_thread::sleep_for(3 * (std::chrono::steady_clock::now() - associating) + 10ms);
        pass(webrtc::Sctp_Association::first_timeout);
        browser.run_until([] { return true; });
        EXPECT_THAT(browser.acknowledged_channels, ElementsAre(0));
    }
}

// A lossy link may lose the INITs of both sides for seconds. The association that begins at last must not keep the
// times that the stack backed off meanwhile.
TEST_F(Web_Login_On_The_Clock, AMessageLostAfterAnAssociationThatWasSlowToBeginIsSentAgainAfterTheFirstTimeout) {
    constexpr std::uint8_t init = 1, init_ack = 2;
    // The stack measures round trips on the real clock, and runs its timers on the test's: both move together here.
    constexpr auto tick = 100ms;
    const auto wait = [&] {
        std::this_thread::sleep_for(tick);
        pass(tick);
    };
    for (const int lost_answers : {0, 1, 3}) {
        Memory_Browser browser(*this);
        int answers = 0;
        bool has_lost_data = false;
        browser.loses = [&](Byte_View packet) {
            if (carries_chunk(packet, init)) return true;
            if (carries_chunk(packet, init_ack)) return answers++ < lost_answers;
            return carries_data(packet) && !std::exchange(has_lost_data, true);
        };
        const auto carry = [&] {
            for (int way = 0; way < 2; ++way) browser.exchange(), settle();
        };
        browser.shake_hands();
        browser.open_channel();
        for (auto waited = 0ms; carry(), !has_lost_data; waited += tick) {
            ASSERT_LT(waited, 30s) << "the association has not begun";
            wait();
        }
        auto waited = 0ms;
        for (; carry(), browser.acknowledged_channels.empty() && waited < 30s; waited += tick) wait();
        EXPECT_LE(waited, webrtc::Sctp_Association::first_timeout) << lost_answers << " answers lost";
    }
}

// A browser may go on sending while it never lets the association shut down. The places where sessions finish are
// few, and such browsers would hold them for as long as their stacks allowed; a login's answer is of no use by then.
TEST_F(Web_Login_On_The_Clock, AFinishingSessionEndsInTimeThoughItsBrowserGoesOnSending) {
    const auto answered = [&](Memory_Browser& browser) {
        const Browser_Login login = greet(browser);
        browser.send(login.message());
        browser.await("serverlogin");
    };
    const auto kicked = [&](Memory_Browser& browser) {
        browser.check(log_in());
        browser.connect();
        browser.send(clientinit());
        const ClientID id = nlohmann::json::parse(browser.await("initServer"))["payload"]["client"]["id"];
        ASSERT_EQ(server->kickClientFromServer(std::array{id}, "go away", false), Error::ok);
        browser.await("go away");
    };
    for (const auto& finish : std::initializer_list<std::function<void(Memory_Browser&)>>{answered, kicked}) {
        Memory_Browser browser(*this);
        constexpr std::uint8_t shutdown = 7;
        browser.loses = [](Byte_View packet) { return carries_chunk(packet, shutdown); };
        finish(browser);
        std::chrono::seconds finishing{0};
        while (web_server->findSessionByEndpoint(browser.origin.peer) && finishing < 60s) {
            pass(1s);
            ++finishing;
            browser.send("still here");
            browser.exchange();
            settle();
        }
        EXPECT_EQ(finishing, webrtc::Server::idle_limit + 1s);
    }
}

TEST_F(Web_Login, RefusalsReachTheBrowser) {
    Memory_Browser browser(*this);
    browser.check(log_in());
    browser.connect();
    browser.send(clientinit("1.0.0 [Build: 1]"));
    EXPECT_THAT(browser.await(), StartsWith(R"({"status":{"code":522,)"));
    host.answer("clientCanConnect", Error::invalid_server_password);
    browser.send(clientinit());
    EXPECT_EQ(browser.await(), "error id=1028 msg=invalid\\sserver\\spassword");
    browser.send(clientinit() + " client_meta_data=" + std::string(4096, 'x'));
    EXPECT_THAT(browser.await(), StartsWith(concat("error id=", Error::invalid_parameter_size.code(), " ")));
}

TEST_F(Web_Login, NoOtherCommandRunsBeforeClientinit) {
    Memory_Browser browser(*this);
    browser.check(log_in());
    browser.connect();
    browser.send("channelcreate channel_name=x");
    browser.send(R"({"type":"clientinitiv"})");
    browser.await_close();
    EXPECT_THAT(server->getClientList(), IsEmpty());
    EXPECT_THAT(server->getChannelList(), SizeIs(1));
}

TEST_F(Web_Login, AStrangerHasOnlyAFewTries) {
    constexpr int tries = webrtc::Full_Session::most_messages_without_client;
    Memory_Browser guesser(*this), flooder(*this), forgetful(*this);
    for (Memory_Browser* browser : {&guesser, &flooder, &forgetful}) {
        browser->check(log_in());
        browser->connect();
    }
    const std::string refused = clientinit("1.0.0 [Build: 1]");

    for (int count = 0; count < tries; ++count) guesser.send(refused);
    guesser.send(clientinit());
    guesser.await_close();
    for (int count = 0; count < tries; ++count) flooder.send("clientupdate");
    flooder.await_close();
    EXPECT_THAT(server->getClientList(), IsEmpty());

    for (int count = 1; count < tries; ++count) forgetful.send(refused);
    forgetful.send(clientinit());
    EXPECT_THAT(request(forgetful), HasSubstr(R"("code":0)"));
}

/// A server with room for only a few logins.
struct Web_Login_Places : Web_Login {
    static constexpr std::size_t places = 4;

    Web_Login_Places() : Web_Login(places) {}
};

TEST_F(Web_Login_Places, ComeBackAfterEachEndingAndARefusedAddressIsLoggedOnceInAPause) {
    const Log_Capture log;
    const auto refusals = [&] {
        return std::ranges::count_if(
            log.records(), [](const Log_Capture::Record& record) { return record.message.starts_with("refusing"); });
    };
    enum class Ending { logged_in, false_proof, idle };
    for (const Ending ending : {Ending::logged_in, Ending::false_proof, Ending::idle, Ending::logged_in}) {
        std::list<Memory_Browser> browsers;
        std::list<Browser_Login> logins;
        while (logins.size() < places) {
            browsers.emplace_back(*this).connect();
            logins.emplace_back(browsers.back().await("serverhello"));
        }
        EXPECT_FALSE(Memory_Browser(*this).is_greeted());

        auto login = logins.begin();
        for (Memory_Browser& browser : browsers) {
            if (ending == Ending::false_proof) login->key[0] ^= 1;
            if (ending != Ending::idle) browser.send(login->message());
            ++login;
        }
        if (ending == Ending::idle) {
            // Places that are given back must not make the address new to the log, but the end of a pause does.
            EXPECT_EQ(refusals(), 1);
            pass(webrtc::Server::idle_limit + 1ms);
        }
        for (Memory_Browser& browser : browsers) browser.await_close();
    }
    EXPECT_EQ(refusals(), 2);
}

// Were a finished handshake a claim to its place, one address could keep everybody out with handshakes alone.
TEST_F(Web_Login_Places, ThatHaveShakenHandsGiveWayToNewcomersLongestWaitingFirst) {
    std::list<Memory_Browser> strangers;
    while (strangers.size() < places) greet(strangers.emplace_back(*this, "203.0.113.1"));
    Memory_Browser newcomer(*this, "198.51.100.1");
    const Browser_Login login = greet(newcomer);
    newcomer.send(login.message());
    EXPECT_THAT(newcomer.await(), StartsWith("serverlogin"));
    // The login whose place was taken ends, its browser silent for a step's time.
    pass(webrtc::Login_Quota::step_time);
    EXPECT_FALSE(web_server->findSessionByEndpoint(strangers.front().origin.peer));
    for (auto stranger = std::next(strangers.begin()); stranger != strangers.end(); ++stranger)
        EXPECT_TRUE(web_server->findSessionByEndpoint(stranger->origin.peer));
}

TEST_F(Web_Login_Places, ThatAreHalfOpenGiveWayToNewcomersLongestWaitingFirst) {
    // A crowd behind one address, and as many addresses that hold one place each.
    for (const bool is_one_address : {true, false}) {
        SCOPED_TRACE(is_one_address ? "one address" : "one place each");
        // The server has answered the hellos with their cookies, and waits for the rest of the handshakes.
        std::list<Memory_Browser> crowd;
        while (crowd.size() < places) {
            Memory_Browser& browser =
                crowd.emplace_back(*this, is_one_address ? "203.0.113.1" : concat("203.0.113.", crowd.size() + 10));
            ASSERT_TRUE(browser.is_greeted());
        }

        std::list<Memory_Browser> strangers;
        std::list<std::string> logins;
        for (const char* address : {"198.51.100.1", "198.51.100.2"})
            logins.push_back(greet(strangers.emplace_back(*this, address)).message());
        auto login = logins.begin();
        for (Memory_Browser& stranger : strangers) {
            stranger.send(*login++);
            EXPECT_THAT(stranger.await(), StartsWith("serverlogin"));
        }
        pass(webrtc::Login_Quota::step_time);
        EXPECT_FALSE(web_server->findSessionByEndpoint(crowd.front().origin.peer));
        EXPECT_FALSE(web_server->findSessionByEndpoint(std::next(crowd.begin())->origin.peer));

        for (auto browser = std::next(crowd.begin(), 2); browser != crowd.end(); ++browser) {
            const Browser_Login crowd_login = greet(*browser);
            browser->send(crowd_login.message());
            EXPECT_THAT(browser->await(), StartsWith("serverlogin"));
        }
    }
}

// A browser repeats its hello, cookie and all, until it is answered, but it does not answer a second
// HelloVerifyRequest. Its login may wait for its turn as long as the idle limit, on a slow host, and then give way, and
// its hello come back as late again; or the answer may be lost, and its place taken while the browser waits to repeat.
TEST_F(Web_Login_Places, ABrowserWhoseLoginEndedLateBeforeItsHandshakeIsNotAskedForAnotherCookie) {
    constexpr std::size_t message_type_at = 13;
    constexpr std::uint8_t server_hello = 2;
    // A cookie round, and the hello that opens a login; nothing runs the lanes' turns meanwhile.
    const auto open = [](Memory_Browser& browser) { browser.step(), browser.step(); };
    enum class Ending { crowded_out_before_its_turn, swept_before_its_turn, crowded_out_after_its_turn };
    std::list<Memory_Browser> newcomers;
    int number = 0;
    for (const Ending ending :
         {Ending::crowded_out_before_its_turn, Ending::swept_before_its_turn, Ending::crowded_out_after_its_turn}) {
        SCOPED_TRACE(static_cast<int>(ending));
        Memory_Browser passed_over(*this, concat("203.0.113.", ++number));
        open(passed_over);
        const auto port = passed_over.origin.peer.get_port();
        if (ending == Ending::crowded_out_after_its_turn) {
            settle();
            ASSERT_THAT(sent[port], Not(IsEmpty()));
            EXPECT_EQ(sent[port].front()[message_type_at], server_hello);
            // The answer is lost.
            sent.erase(port);
        }
        if (ending == Ending::swept_before_its_turn) {
            clock.advance(webrtc::Server::idle_limit + 1ms);
            web_server->sweepIdleSessions();
        } else {
            clock.advance(webrtc::Server::idle_limit - 1ms);
            for (std::size_t count = 0; count < places; ++count)
                open(newcomers.emplace_back(*this, concat("198.51.", number, ".", count + 1)));
        }
        ASSERT_FALSE(web_server->findSessionByEndpoint(passed_over.origin.peer));

        clock.advance(webrtc::Recent_Peers::memory - 1ms);
        sent.erase(port);
        passed_over.send_datagram(passed_over.hellos.back());
        settle();
        ASSERT_THAT(sent[port], Not(IsEmpty()));
        EXPECT_EQ(sent[port].front()[message_type_at], server_hello);
        const Browser_Login login = greet(passed_over);
        passed_over.send(login.message());
        EXPECT_THAT(passed_over.await(), StartsWith("serverlogin"));
    }
}

// On a slow host a login may wait for its turn until just before the idle limit: its browser, which only then has the
// server's first flight, has the whole limit to answer it, and one that never does is gone at the limit after that.
TEST_F(Web_Login_Places, ABrowserWhoseTurnCameLateHasTheIdleLimitToAnswerTheFirstFlight) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        Memory_Browser browser(*this, answers ? "198.51.100.1" : "198.51.100.2");
        const auto port = browser.origin.peer.get_port();
        browser.step(), browser.step();
        clock.advance(webrtc::Server::idle_limit - 1ms);
        settle();
        ASSERT_THAT(sent[port], Not(IsEmpty()));
        clock.advance(webrtc::Server::idle_limit - 1ms);
        web_server->sweepIdleSessions();
        if (answers) {
            const Browser_Login login = greet(browser);
            browser.send(login.message());
            EXPECT_THAT(browser.await(), StartsWith("serverlogin"));
        } else {
            ASSERT_TRUE(web_server->findSessionByEndpoint(browser.origin.peer));
            clock.advance(2ms);
            web_server->sweepIdleSessions();
            settle();
            EXPECT_FALSE(web_server->findSessionByEndpoint(browser.origin.peer));
        }
    }
}

// Newcomers that never answer may take places faster than a far browser on a slow host answers a flight: each of its
// steps must find its login still there, while the strangers are gone once they have been silent for a step's time.
TEST_F(Web_Login_Places, ABrowserThatAnswersEachStepInTimeLogsInWhileNewcomersTakeEveryPlaceBetweenItsSteps) {
    constexpr auto answer_time = webrtc::Login_Quota::step_time - 1ms;
    Memory_Browser browser(*this, "198.51.100.1");
    const auto port = browser.origin.peer.get_port();
    std::list<Memory_Browser> strangers;
    // More newcomers than there are places, each of which has its turn.
    const auto crowd = [&] {
        for (std::size_t count = 0; count <= places; ++count)
            strangers.emplace_back(*this, concat("203.0.113.", strangers.size() + 1)).step(), strangers.back().step();
        settle();
    };
    const auto strangers_there = [&] {
        return std::ranges::count_if(strangers, [&](const Memory_Browser& stranger) {
            return !!web_server->findSessionByEndpoint(stranger.origin.peer);
        });
    };

    // Its cookie, its hello, and the server's first flight; then its own flight, and the server's last.
    browser.step(), browser.step();
    settle();
    ASSERT_THAT(sent[port], Not(IsEmpty()));
    crowd();
    clock.advance(answer_time);
    browser.step();
    settle();
    ASSERT_THAT(sent[port], Not(IsEmpty()));
    crowd();
    clock.advance(answer_time);
    const Browser_Login login = greet(browser);
    crowd();
    clock.advance(answer_time);
    browser.send(login.message());
    EXPECT_THAT(browser.await(), StartsWith("serverlogin"));

    // Those that never answered are gone, but for those that hold places; and newcomers still get in.
    EXPECT_GT(strangers_there(), static_cast<std::ptrdiff_t>(places));
    pass(webrtc::Login_Quota::step_time);
    EXPECT_LE(strangers_there(), static_cast<std::ptrdiff_t>(places));
    EXPECT_TRUE(Memory_Browser(*this, "192.0.2.1").is_greeted());
}

// A browser that answers the server's first flight never starts again with a hello, and would wait for the rest of the
// handshake until its own limit: once its login has ended, it is told so. One whose answer was lost repeats its hello
// instead, and starts again (`ABrowserWhoseLoginEndedLate...`).
TEST_F(Web_Login_Places, ABrowserThatAnswersALoginThatHasEndedIsToldOnce) {
    Memory_Browser browser(*this, "198.51.100.1");
    const auto port = browser.origin.peer.get_port();
    browser.step(), browser.step();
    settle();
    ASSERT_THAT(sent[port], Not(IsEmpty()));
    std::list<Memory_Browser> newcomers;
    for (std::size_t count = 0; count < places; ++count)
        newcomers.emplace_back(*this, concat("203.0.113.", count + 1)).step(), newcomers.back().step();
    settle();
    pass(webrtc::Login_Quota::step_time);
    ASSERT_FALSE(web_server->findSessionByEndpoint(browser.origin.peer));

    // It reads the flight, which has waited for it, answers, and reads the answer to that.
    EXPECT_EQ(browser.step(), MBEDTLS_ERR_SSL_FATAL_ALERT_MESSAGE);
    // Anyone may write the endpoint's address on a datagram.
    const webrtc::Packet answer = browser.last_sent;
    browser.send_datagram(answer);
    settle();
    EXPECT_THAT(sent[port], IsEmpty());
}

TEST_F(Web_Login_Places, AreFreeWhileAnswersWaitToArriveAndABrowserThatVanishesIsNotWaitedForLong) {
    std::list<Memory_Browser> answered;
    for (std::size_t count = 0; count < places; ++count) {
        Memory_Browser& browser = answered.emplace_back(*this);
        browser.send(greet(browser).message());
        browser.exchange();
        settle();
    }
    sent.clear();
    for (const Memory_Browser& browser : answered) ASSERT_TRUE(web_server->findSessionByEndpoint(browser.origin.peer));

    for (std::size_t count = 0; count < places; ++count) EXPECT_TRUE(Memory_Browser(*this).is_greeted());
    pass(webrtc::Server::idle_limit + 1ms);
    for (const Memory_Browser& browser : answered) EXPECT_FALSE(web_server->findSessionByEndpoint(browser.origin.peer));
}

/// A server where only a few sessions may linger at once.
struct Web_Lingering_Places : Web_Login {
    static constexpr std::size_t places = 4;

    Web_Lingering_Places() : Web_Login(webrtc::Login_Quota::most_places, Sctp_Time::real, places) {}

    /// A browser that logs in and never acknowledges the answer, so that its login lingers.
    void linger(Memory_Browser& browser) {
        browser.send(greet(browser).message());
        browser.loses = [](Byte_View) { return true; };
        browser.exchange();
        settle();
    }

    bool lingers(const Memory_Browser& browser) const {
        return web_server->findSessionByEndpoint(browser.origin.peer) != nullptr;
    }
};

TEST_F(Web_Lingering_Places, OneAddressThatFillsThemKeepsNobodyElsesAnswerFromBeingSentAgain) {
    std::list<Memory_Browser> strangers;
    for (std::size_t count = 0; count < places; ++count) linger(strangers.emplace_back(*this, "203.0.113.1"));
    ASSERT_EQ(web_server->connections_ending(), places);

    Memory_Browser browser(*this, "198.51.100.1");
    browser.send(greet(browser).message());
    browser.exchange();
    settle();
    sent.clear(); // its answer is lost once
    EXPECT_NO_THROW(browser.await("serverlogin"));
    // The stranger's oldest gave way; the others linger on.
    EXPECT_FALSE(lingers(strangers.front()));
    for (auto stranger = std::next(strangers.begin()); stranger != strangers.end(); ++stranger)
        EXPECT_TRUE(lingers(*stranger));
    browser.await_close();
    EXPECT_EQ(web_server->connections_ending(), places - 1);

    // A free place goes to anybody, and once all are taken, an address that lingers most takes nobody's.
    linger(strangers.emplace_back(*this, "203.0.113.1"));
    EXPECT_TRUE(lingers(strangers.back()));
    linger(strangers.emplace_back(*this, "203.0.113.1"));
    EXPECT_FALSE(lingers(strangers.back()));
    EXPECT_EQ(web_server->connections_ending(), places);
}

TEST_F(Web_Lingering_Places, AreSharedOutEvenlyBetweenCrowdsThatFinishAtOnce) {
    std::list<Memory_Browser> first, second;
    for (std::size_t count = 0; count < places; ++count) linger(first.emplace_back(*this, "203.0.113.1"));
    // A newcomer takes a place while its address lingers less than the other; then it finishes at once.
    for (std::size_t count = 0; count < places; ++count) linger(second.emplace_back(*this, "2001:db8::1"));
    const auto lingering = [](const std::list<Memory_Browser>& crowd, Web_Lingering_Places& rig) {
        return std::ranges::count_if(crowd, [&](const Memory_Browser& browser) { return rig.lingers(browser); });
    };
    EXPECT_EQ(lingering(first, *this), places / 2);
    EXPECT_EQ(lingering(second, *this), places / 2);
    EXPECT_EQ(web_server->connections_ending(), places);
    // The oldest gave way: the newest of the first crowd linger.
    EXPECT_TRUE(lingers(first.back()));
    EXPECT_FALSE(lingers(first.front()));

    // The same network of IPv6 counts as one address.
    Memory_Browser neighbour(*this, "2001:db8::2");
    linger(neighbour);
    EXPECT_FALSE(lingers(neighbour));
}

TEST_F(Web_Lingering_Places, AreSharedByTheWiderNetworksOfASiteToo) {
    // A stranger fills the places from the /64s of one /56, one each.
    std::list<Memory_Browser> strangers;
    for (const char* const address : {"2001:db8:0:1::1", "2001:db8:0:2::1", "2001:db8:0:3::1", "2001:db8:0:4::1"})
        linger(strangers.emplace_back(*this, address));
    ASSERT_EQ(web_server->connections_ending(), places);

    // An office behind one address elsewhere, one of whose logins lingers already.
    Memory_Browser colleague(*this, "2001:db8:1::1");
    linger(colleague);
    ASSERT_TRUE(lingers(colleague));
    Memory_Browser browser(*this, "2001:db8:1::1");
    browser.send(greet(browser).message());
    browser.exchange();
    settle();
    sent.clear(); // its answer is lost once
    EXPECT_NO_THROW(browser.await("serverlogin"));
    browser.await_close();
    EXPECT_TRUE(lingers(colleague));
    EXPECT_FALSE(lingers(strangers.front()));

    // Once the office lingers more than any one /64 of the stranger, the stranger's newcomers take the places of its
    // own /64s, not the office's.
    Memory_Browser another(*this, "2001:db8:1::1");
    linger(another);
    linger(strangers.emplace_back(*this, "2001:db8:0:5::1"));
    EXPECT_TRUE(lingers(strangers.back()));
    EXPECT_TRUE(lingers(colleague));
    EXPECT_TRUE(lingers(another));
    EXPECT_EQ(web_server->connections_ending(), places);
}

/// Ann is a native client, and `browser` a web client in her channel.
struct Web_Session : Web_Login {
    Web_Session() {
        browser.check(credentials);
        browser.connect();
        browser.send(clientinit());
        id = nlohmann::json::parse(browser.await("initServer"))["payload"]["client"]["id"];
        browser.await("channelListFinished");
        forget();
    }

    void notify(const std::string& command) {
        web_server->transmission().packetSend(std::make_unique<OutgoingCommandPacket>(Role::server, command, id),
                                              server_id);
    }

    bool is_connected() const { return server->getClientList().size() == 2; }

    Test_Client& ann = join("Ann");
    const ParameterParser credentials = log_in();
    Memory_Browser browser{*this};
    ClientID id = 0;
};

TEST_F(Web_Session, ShrugsOffWhatNoBrowserSends) {
    browser.send(clientinit());
    browser.send(" \n");
    browser.send(std::string(300'000, ' ') + "channelcreate channel_name=x");
    EXPECT_THAT(request(browser, "dummy_connectionlost immediate=1"), HasSubstr(R"("code":256)"));

    webrtc::Packet corrupted = browser.last_sent;
    corrupted[8] += 1;
    for (const int first_byte : {19, 20, 23, 63, 64, 128}) {
        corrupted[0] = static_cast<std::uint8_t>(first_byte);
        EXPECT_TRUE(browser.send_datagram(corrupted));
    }
    Memory_Browser elsewhere(*this);
    EXPECT_TRUE(elsewhere.check(credentials));
    EXPECT_FALSE(elsewhere.send_datagram(corrupted));

    EXPECT_THAT(request(browser), HasSubstr(R"("code":0)"));
    EXPECT_THAT(host.events, IsEmpty());
    EXPECT_THAT(server->getChannelList(), SizeIs(1));
    EXPECT_EQ(web_server->transmission().get_client_src_dst_ip(server_id, id).source, browser.origin.peer);
}

TEST_F(Web_Session, ABacklogArrivesWholeAndInOrder) {
    constexpr int count = 600;
    const std::string filler(1500, 'x');
    for (int number = 0; number < count; ++number) notify(concat("n", number, " filler=", filler));
    for (int number = 0; number < count; ++number) {
        ASSERT_EQ(browser.await(), concat(R"({"payload":{"filler":")", filler, R"("},"type":"n)", number, "\"}"));
    }
    EXPECT_GT(browser.largest_received, 1400U);
    EXPECT_LE(browser.largest_received, webrtc::largest_datagram);
}

TEST_F(Web_Session, ALostPacketIsSentAgain) {
    notify("lost");
    sent.clear();
    browser.await("lost");
}

TEST_F(Web_Session, ABrowserThatDoesNotReadIsDropped) {
    const Log_Capture log;
    const std::string large = "n filler=" + std::string(webrtc::Sctp_Association::send_buffer_size / 16, 'x');
    for (int count = 0; count < 17; ++count) notify(large);
    settle();
    EXPECT_FALSE(is_connected());
    EXPECT_TRUE(log.contains("sctp send failed:"));
}

TEST_F(Web_Session, LivesAsLongAsItsChecks) {
    for (int round = 0; round < 10; ++round) {
        pass(10s);
        ASSERT_TRUE(browser.check(credentials));
    }
    pass(10001ms);
    browser.await_close();
    EXPECT_THAT(host.events, ElementsAre(StartsWith(concat("onClientDisconnected ", id))));
    EXPECT_FALSE(browser.check(credentials));
}

// A browser may vanish without a word, and its port go to a new connection: of the same browser, or of another behind
// the same router. Whatever the session that holds the endpoint, the new one gets in there at its first hello.
TEST_F(Web_Session, ANewConnectionFromTheEndpointOfAVanishedOneGetsIn) {
    sent.erase(browser.origin.peer.get_port());
    Memory_Browser login(*this, browser.origin);
    const Browser_Login exchange = greet(login);
    login.send(exchange.message());
    const ParameterParser own = exchange.credentials_of(login.await("serverlogin"));
    settle();
    EXPECT_THAT(host.events, ElementsAre(StartsWith(concat("onClientDisconnected ", id))));

    // Its login session has not ended when it vanishes too.
    sent.erase(browser.origin.peer.get_port());
    Memory_Browser session(*this, browser.origin);
    EXPECT_TRUE(session.check(own));
    session.connect();
    session.send(clientinit());
    EXPECT_THAT(session.await(), HasSubstr(R"("type":"initServer")"));
}

// A check needs no answer, so anyone who has logged in may send one with the address of another's endpoint on it.
TEST_F(Web_Session, AStrangersCheckFromTheEndpointOfAVanishedBrowserTakesNothingFromTheConnectionThatCheckedFirst) {
    const ParameterParser own = log_in();
    const ParameterParser strangers = log_in();
    sent.erase(browser.origin.peer.get_port());
    Memory_Browser successor(*this, browser.origin);
    EXPECT_TRUE(successor.check(own));
    Memory_Browser forger(*this, browser.origin);
    EXPECT_TRUE(forger.check(strangers));
    successor.connect();
    successor.send(clientinit());
    successor.await("initServer");
    const auto holder =
        std::dynamic_pointer_cast<webrtc::Full_Session>(web_server->findSessionByEndpoint(browser.origin.peer));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->ice_password(), own.getParamValue("ice-pwd"));
}

// Only one who receives at an endpoint can have its cookie. A hello with the address of a connected browser's endpoint
// on it, with no cookie or with one that the server wrote for another endpoint, draws no more than a
// HelloVerifyRequest to that endpoint.
TEST_F(Web_Session, AHelloFromAForgedSourceEndsNoConnection) {
    for (const char* address : {"203.0.113.1", "198.51.100.7"}) {
        // Its hellos: without a cookie, and with its own.
        Memory_Browser stranger(*this, address);
        stranger.is_greeted(), stranger.is_greeted();
        ASSERT_THAT(stranger.hellos, SizeIs(2));
        for (const Bytes& hello : stranger.hellos) EXPECT_TRUE(web_server->handlePacket(hello, browser.origin));
        settle();
        EXPECT_TRUE(web_server->findSessionByEndpoint(browser.origin.peer)) << address;
        EXPECT_THAT(request(browser), HasSubstr(R"("code":0)")) << address;
    }
    EXPECT_THAT(host.events, IsEmpty());
    EXPECT_TRUE(is_connected());
}

TEST_F(Web_Session, AKickedBrowserIsToldBeforeTheClose) {
    browser.send("webrtc_answer_aliases");
    request(browser);
    ASSERT_EQ(server->kickClientFromServer(std::array{id}, "go away", false), Error::ok);
    browser.await_close();
    EXPECT_THAT(browser.texts, Contains(HasSubstr("go away")));
    EXPECT_THAT(host.events, SizeIs(1));
}

TEST_F(Web_Session, AKickedBrowserIsToldEvenIfThatIsLostOnce) {
    ASSERT_EQ(server->kickClientFromServer(std::array{id}, "go away", false), Error::ok);
    settle();
    ASSERT_THAT(sent[browser.origin.peer.get_port()], Not(IsEmpty()));
    sent.clear();
    browser.await_close();
    EXPECT_THAT(browser.texts, Contains(HasSubstr("go away")));
}

TEST_F(Web_Session, ShuttingDownWaitsForALoginInsideTheHost) {
    Memory_Browser second(*this);
    second.check(log_in());
    second.connect();

    std::jthread closer;
    std::atomic<bool> has_shut_down = false;
    host.once("clientCanConnect", [&] {
        closer = std::jthread([&] {
            web_server->shutdown();
            has_shut_down = true;
        });
        EXPECT_TRUE(eventually([&] { return web_server->is_shut_down(); }));
    });
    host.once("onClientConnected", [&] { EXPECT_FALSE(has_shut_down); });
    second.send(clientinit());
    second.exchange();
    settle();
    closer.join();
    second.await_close();
    EXPECT_FALSE(web_server->findSessionByEndpoint(browser.origin.peer));
}

TEST_F(Web_Session, ItsVoiceFollowsTheChannelsEncryption) {
    const auto say = [&](const char* number) {
        browser.send_media(from_hex(concat("906d", number, "0000000000000001bede000120850000f8aabbcc")));
        return ann.take_voice().at(0);
    };
    const OutgoingVoicePacket heard = say("0007");
    EXPECT_EQ(to_bytes(heard.payload()), from_hex(concat("0007000", id, "05f8aabbcc")));
    EXPECT_FALSE(heard.isUnencrypted());

    ASSERT_EQ(ann.send("channeledit cid=1 channel_codec_is_unencrypted=1"), Error::ok);
    EXPECT_TRUE(say("0008").isUnencrypted());
}

TEST_F(Web_Session, HearsOpusWithTheGapBetweenBurstsFilled) {
    const Bytes frame = from_hex("78aabbcc");
    const auto relay = [&](const Voice_Content& voice, std::uint16_t packet_id, std::uint16_t burst_marker = 0) {
        OutgoingVoicePacket packet(voice,
                                   Voice_Relay{.talker = 0x1234, .timestamp = 0x10000, .burst_marker = burst_marker});
        packet.setPacketID(packet_id);
        web_server->transmission().relay_voice(packet, std::array{id}, server_id);
    };
    relay({.data = frame, .codec = CODEC_SPEEX_ULTRAWIDEBAND}, 1);
    relay({.data = Byte_View(frame).first(3), .codec = CODEC_OPUS_VOICE, .latency_deviation = 1}, 1);
    relay({.data = frame, .codec = CODEC_OPUS_VOICE}, 2, 65535);
    relay({.data = frame, .codec = CODEC_OPUS_MUSIC, .latency_deviation = 1}, 3);
    request(browser);
    EXPECT_THAT(browser.media,
                ElementsAre(from_hex("80edffff0000f4c000001234f8"), from_hex("80ed0002000100000000123478aabbcc"),
                            from_hex("806d0003000100000000123478aabbcc")));
}

TEST_F(Web_Session, GetsReportsAtOnceAndFromTheTimer) {
    browser.send("webrtc_answer_aliases ");
    EXPECT_THAT(browser.await(), HasSubstr(R"("code":256)"));
    browser.send("webrtc_answer_aliases");
    browser.run_until([&] { return browser.media.size() >= 2; });
    EXPECT_EQ(load_big_endian<std::uint32_t>(&browser.media[1][4]), ann.id);
}

} // namespace
} // namespace com::zentravox::test
