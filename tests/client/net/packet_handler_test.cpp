/*
 * Plays the server against the client's packet handler and follows a connection from the first
 * handshake step until commands pass. The test answers a step with a hand-built cookie, puzzle,
 * restart or error packet, and reads from the datagrams sent back how the client went on. Time
 * advances in ticks, so resends and time limits have exact values. A failed attempt shows as one
 * notice with a status code and as a connection that is gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <ctime>
#include <thread>

#include "support/log_capture.hpp"
#include "support/transport/engine_pair.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using enum Init_Step;
using enum Protocol_Encryption_Cipher;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr Cipher_Set both_ciphers = cipher_bit(AES_128) | cipher_bit(AES_256);

// The offer of ciphers follows the cookie proper as a marker and a big-endian set. Without a value
// the cookie ends there, as from a server that makes no offer.
OutgoingINITPacket cookie(std::optional<Cipher_Set> ciphers = both_ciphers) {
    Bytes data(init::cookie_size, 0xc0);
    if (ciphers) Byte_Writer(data).byte(init::cipher_offer_marker).big_endian(*ciphers);
    return {Role::server, set_cookie, data};
}

// The data begins with the two numbers x and n, filled with the same byte, and the level follows
// them in big-endian order. A filler of 0 makes n zero, which leaves the puzzle without a
// solution.
OutgoingINITPacket puzzle(std::uint32_t level, Init_Step step = set_puzzle, std::uint8_t filler = 0x77) {
    Bytes data(init::puzzle_size, filler);
    data.front() = 1; // Makes x differ from n.
    store_big_endian(&data[2 * init::puzzle_number_size], level);
    return {Role::server, step, data};
}

// Counts the time the thread has really computed, not the time it has waited. It yields zero if
// its clock cannot be had, so a caller that polls simply goes on.
std::chrono::nanoseconds processor_time_of(std::jthread& thread) {
    clockid_t clock{};
    timespec time{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) == 0) clock_gettime(clock, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

class ClientEngine : public testing::Test, public Engine_Pair {
protected:
    void start(std::vector<Protocol_Encryption_Cipher> ciphers = {AES_128, AES_256}, bool x25519 = true,
               std::string text = "hello") {
        client.engine.createConnection(server.address, nullptr);
        client.engine.start_new_connection(std::move(text), 10, ciphers, x25519);
    }

    // Empties the list of sent datagrams, so a request is seen by one call and not again by the
    // next.
    std::vector<IncomingINITPacket> requests() {
        std::vector<IncomingINITPacket> packets;
        for (auto& datagram : client.sent.take()) packets.emplace_back(Role::server, std::move(datagram.bytes));
        return packets;
    }

    /// The step with which the client answers.
    std::optional<IncomingINITPacket> reply(const OutgoingINITPacket& packet) {
        // Throws away what was sent earlier, or a resend could pass for the answer to this packet.
        client.sent.take();
        client.receive(to_bytes(packet.getPacketData()), server.address);
        const auto answers = requests();
        return answers.empty() ? std::nullopt : std::optional(answers.front());
    }

    void expect_failure(int status) {
        EXPECT_THAT(client.sink.notices.take(), ElementsAre(concat("dummy_connectfailed status=", status)));
        EXPECT_FALSE(client.engine.connection());
    }

    const Log_Capture log;
};

TEST_F(ClientEngine, ResendsAStepEverMoreSlowlyUntilItTimesOut) {
    start();
    std::vector<int> times;
    // Starts at the 10 that start() passes on. The number goes up with resends too, so the first
    // request carries 11 and the second 12.
    std::uint32_t counter = 10;
    for (int time = 0; time <= 5000; time += 10, tick()) {
        ASSERT_TRUE(client.engine.connection());
        for (const auto& request : requests()) {
            times.push_back(time);
            EXPECT_EQ(load_big_endian<std::uint32_t>(&request.step_data()[4]), ++counter);
        }
    }
    // The gaps grow from 510 to 680, 900, 1200 and 1600 milliseconds, and the step is given up
    // just after five seconds.
    EXPECT_THAT(times, ElementsAre(0, 510, 1190, 2090, 3290, 4890));
    expect_failure(1797);

    // The old attempt's clock must not end a new connection.
    client.engine.createConnection(server.address, nullptr);
    run_for(1s, false);
    EXPECT_TRUE(client.engine.connection());
}

TEST_F(ClientEngine, OutwaitsTheServersReplayGuardOnlyAfterAnEarlierSolution) {
    // Leads an attempt up to its solution, leaves that unanswered and notes the resends until the
    // client gives up. The solution itself is missing from the list, because reply() has already
    // taken it.
    const auto times_of_resends = [&] {
        start();
        reply(cookie());
        reply(puzzle(3));
        std::vector<int> times;
        for (int time = 0; client.engine.connection(); time += 10, tick()) {
            if (!requests().empty()) times.push_back(time);
        }
        expect_failure(1797);
        return times;
    };
    const auto usual = ElementsAre(510, 1190, 2090, 3290, 4890);
    EXPECT_THAT(times_of_resends(), usual);
    // The second attempt follows at once. It repeats every 510 milliseconds up to 4080 and then
    // slows down, by 570, 760, 1020 and 1360. Four seconds of rest before the third bring back the
    // usual times.
    EXPECT_THAT(times_of_resends(), ElementsAre(510, 1020, 1530, 2040, 2550, 3060, 3570, 4080, 4650, 5410, 6430, 7790));
    run_for(4s, false);
    EXPECT_THAT(times_of_resends(), usual);
}

TEST_F(ClientEngine, ChoosesTheStrongestCommonCipherAndAsksForX25519OnlyWithAes256) {
    // In the text, c=1 stands for AES_256 and c=0 for AES_128, while a=1 asks for X25519. The last
    // row shows that a server without an offer gets AES_128.
    const struct {
        std::vector<Protocol_Encryption_Cipher> allowed;
        std::optional<Cipher_Set> offered;
        bool x25519;
        std::string_view text;
    } cases[] = {
        {{AES_128, AES_256}, both_ciphers, true, "hello a=1 c=1"},
        {{AES_128, AES_256}, both_ciphers, false, "hello c=1"},
        {{AES_128}, both_ciphers, true, "hello c=0"},
        {{AES_128, AES_256}, std::nullopt, true, "hello c=0"},
    };
    for (const auto& [allowed, offered, x25519, text] : cases) {
        start(allowed, x25519);
        reply(cookie(offered));
        EXPECT_EQ(text_of(reply(puzzle(3)).value().getConnectData()), text);
        EXPECT_EQ(client.engine.asked_for_x25519(), text.find("a=1") != text.npos);
        EXPECT_EQ(client.engine.connection()->get_protocol_encryption_cipher(),
                  text.ends_with('1') ? AES_256 : AES_128);
    }
    // AES_256 alone has nothing in common with a server that offers nothing, so the attempt fails
    // without an answer.
    start({AES_256});
    EXPECT_FALSE(reply(cookie(std::nullopt)));
    expect_failure(1806);
}

TEST_F(ClientEngine, IgnoresRepliesOutOfTurnOrFromElsewhere) {
    start();
    EXPECT_FALSE(reply(puzzle(1)));
    client.receive(to_bytes(cookie().getPacketData()), endpoint("192.0.2.1", 9988));
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_TRUE(reply(cookie()));
    // Once the handshake is marked as done, a puzzle that would now be in turn is ignored, and in
    // six seconds there is neither a resend nor a failure.
    client.engine.set_init_done();
    EXPECT_FALSE(reply(puzzle(1)));
    run_for(6s, false);
    EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(ClientEngine, LetsItselfBeSetBackFiveTimes) {
    const OutgoingINITPacket start_again(Role::server, restart, Bytes(1));
    start();
    reply(cookie());
    // The first of five setbacks; the restart is the second, and the harder puzzles of level 6, 7
    // and 8 are the rest. Level 5 does not count, being no harder than the one before.
    EXPECT_EQ(reply(cookie()).value().getCommand(), get_puzzle);
    EXPECT_EQ(reply(start_again).value().getCommand(), get_cookie);
    reply(cookie());
    reply(puzzle(5));
    EXPECT_FALSE(reply(puzzle(5, set_harder_puzzle)));
    for (const std::uint32_t level : {6, 7, 8}) EXPECT_TRUE(reply(puzzle(level, set_harder_puzzle)));
    EXPECT_FALSE(reply(puzzle(9, set_harder_puzzle)));
    EXPECT_FALSE(reply(start_again));

    // An error is still heeded after the setbacks are used up.
    reply(OutgoingINITPacket::error(set_harder_puzzle, 521));
    expect_failure(521);
}

TEST_F(ClientEngine, GivesUpAnEndlessPuzzleWhenTheStepEnds) {
    start();
    reply(cookie());
    const auto endless = to_bytes(puzzle(0xffffffff).getPacketData());
    // The puzzle is solved inside receive(), which would block the test, so it gets a thread of
    // its own while the test moves time on.
    std::jthread socket_thread([&] { client.receive(endless, server.address); });
    // Computing time shows that the solver is really at work before its step is allowed to end.
    EXPECT_TRUE(eventually([&] { return processor_time_of(socket_thread) > 50ms; }));
    run_for(5010ms, false);
    // Returns only if the solver has given up, for it could not finish a puzzle of this level.
    socket_thread.join();
    expect_failure(1797);
}

TEST_F(ClientEngine, SendsNoSolutionThatItCannotMakeOrFit) {
    start({AES_128}, false, std::string(795, 'x'));
    reply(cookie());
    EXPECT_FALSE(reply(puzzle(1, set_puzzle, 0)));
    EXPECT_TRUE(log.contains("Error solving puzzle "));
    EXPECT_FALSE(reply(puzzle(1)));
    // The 799 are the 795 characters of the text and the four of " c=0" added to them.
    EXPECT_TRUE(log.contains("COMMAND_SOLVE_PUZZLE data too large 296 + 799"));
}

TEST_F(ClientEngine, BeforeAcceptancePassesOnlyTheHandshakesAnswers) {
    const std::string padding(5000, 'x');
    // Four of these must be dropped: two commands that do not belong here yet, an error without an
    // ID, and one with 5000 characters of padding.
    for (const std::string& text : std::vector<std::string>{"initserver aclid=1", "channellist cid=1", "error",
                                                            "error " + padding, "initivxalpha l", "error id=1"}) {
        server.send(text);
        pump();
    }
    EXPECT_THAT(client.sink.commands.take(), ElementsAre("initivxalpha l", "error id=1"));
    exchange_keys();
    // With the keys exchanged, the same command passes, even with the padding.
    server.send("initserver " + padding);
    pump();
    EXPECT_THAT(client.sink.commands.take(), ElementsAre("initserver " + padding));
}

TEST_F(ClientEngine, APendingConnectionGoesStale) {
    // Ten seconds without acceptance are still allowed; the eleventh ends the connection.
    run_for(10s);
    EXPECT_TRUE(client.engine.connection());
    run_for(1s);
    expect_failure(1797);
}

TEST_F(ClientEngine, AcceptsOnceAndNeverAsClientZero) {
    const auto accept = [&](std::uint16_t id) { return client.engine.acceptConnection({}, id, nullptr, true, true); };
    EXPECT_EQ(accept(0), Error::invalid_client_id);
    EXPECT_EQ(accept(5), Error::ok);
    // The connection keeps its first ID, and a second acceptance is refused even though 6 would be
    // valid by itself.
    EXPECT_EQ(accept(6), Error::invalid_client_id);
    client.engine.onRemoveConnection_clid(server_connection_key);
    EXPECT_EQ(accept(5), Error::connection_lost);
}

TEST_F(ClientEngine, TheRemovalAfterAFailureSparesTheOwnersNextAttempt) {
    // Starts the next attempt from within the notice of the failure, so the client removes the
    // failed connection when the new one already exists.
    client.sink.on_command = [&](const IncomingCommandPacket&) { start(); };
    start();
    reply(OutgoingINITPacket::error(set_cookie, 521));
    EXPECT_THAT(client.sink.notices.take(), SizeIs(1));
    // An answer to the cookie shows that the removal has not taken the new connection with it.
    EXPECT_TRUE(reply(cookie()));
}

} // namespace
} // namespace com::zentravox::test
