#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <ranges>

#include "common/commands/parameter_parser.hpp"
#include "common/properties/property_tables.hpp"
#include "support/heap.hpp"
#include "support/log_capture.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using enum Traffic_Category;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

/// What anybody can make who has a copy of the kit.
Bytes forged(OutgoingPacket&& packet, std::uint16_t id) {
    packet.setPacketID(id);
    if (!packet.isUnencrypted()) {
        packet.encrypt(packet::Key_And_Nonce::pre_exchange(Protocol_Encryption_Cipher::AES_128));
    }
    return to_bytes(packet.getPacketData());
}

class Engine : public testing::Test, public Engine_Pair {
protected:
    Bytes client_voice(bool unencrypted = false) {
        client.engine.addOutPacket(OutgoingVoicePacket({.data = frame, .unencrypted = unencrypted}, test_client_id));
        return client.sent.take().back().bytes;
    }

    /// Whether the server still waits for an acknowledgement.
    bool server_resends() {
        server.sent.take();
        run_for(1500ms, false);
        return std::ranges::any_of(server.sent.take(), [](const Sent_Datagram& datagram) {
            return IncomingPacket(Role::client, datagram.bytes).getType() == Packet_Type::COMMAND;
        });
    }

    const Bytes frame = Bytes(20, 1);
    const ZV_Endpoint_Both stranger = endpoint("198.51.100.9", 4000);
    const Log_Capture log;
};

TEST_F(Engine, AcknowledgesButNeverDeliversDuplicatesAndImitatedNotices) {
    log_in();
    client.send("hello");
    client.send("dummy_connectionlost");
    for (const auto& datagram : client.sent.take()) {
        server.receive(datagram.bytes, client.address);
        server.receive(datagram.bytes, client.address);
    }
    EXPECT_THAT(server.sent.take(), SizeIs(4));
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("hello"));
    EXPECT_THAT(server.sink.notices.take(), IsEmpty());
}

TEST_F(Engine, TakesNoVoiceBeforeAcceptanceAndNoCommandInClear) {
    exchange_keys();
    client.engine.addOutPacket(OutgoingVoicePacket({.data = frame}, 0));
    EXPECT_EQ(carry_to_server(), 1U);
    EXPECT_THAT(server.sink.voices.take(), IsEmpty());

    log_in();
    Bytes command = client_voice(true);
    command[wire::type_offset(Role::client)] = 0xa2;
    server.receive(command, client.address);
    EXPECT_THAT(server.sent.take(), IsEmpty());
}

TEST_F(Engine, ACommandThatHadNoKeyLeavesNoGap) {
    client.engine.addOutPacket(OutgoingCommandLowPacket(Role::client, "too early", 0));
    log_in();
    client.engine.addOutPacket(OutgoingCommandLowPacket(Role::client, "in time", test_client_id));
    pump();
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("in time"));
}

class KeyExchange : public Engine {
protected:
    KeyExchange() {
        server.sink.on_command = [this](const IncomingCommandPacket& command) {
            if (!command.getCommandData().starts_with("clientek")) return;
            server.connection->set_command_encryption_ready(command.number_after());
            agree_on_keys(*server.connection);
        };
    }

    void send_keys_and_login(const std::string& key_command = "clientek") {
        client.send(key_command);
        agree_on_keys(*client.connection);
        client.send("clientinit");
    }
};

TEST_F(KeyExchange, ACommandThatOvertakesItsKeyWaitsForIt) {
    send_keys_and_login();
    const auto datagrams = client.sent.take();
    for (int i = 0; i < 11; ++i) server.receive(datagrams.at(1).bytes, client.address);
    EXPECT_TRUE(log.contains("packet dropped because max packet cache size reached"));
    server.receive(datagrams.at(0).bytes, client.address);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("clientek", "clientinit"));
}

TEST_F(KeyExchange, SurvivesTheLossOfTheLastFragmentsAcknowledgement) {
    const std::string key_command = "clientek " + std::string(960, 'x');
    send_keys_and_login(key_command);
    carry_to_server();
    carry_to_client();
    carry_to_server();
    server.sent.take();
    run_for(20s);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre(key_command, "clientinit"));
    EXPECT_FALSE(log.contains("resends of COMMAND packet"));
}

TEST_F(KeyExchange, DiscardsWhatWasSlippedInUnderThePublicKey) {
    server.receive(forged(OutgoingCommandPacket(Role::client, "forged", 0), 2), client.address);
    server.sent.take();
    send_keys_and_login();
    pump();
    server.receive(forged(OutgoingCommandPacket(Role::client, "forged", 0), 3), client.address);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("clientek", "clientinit"));
}

TEST_F(KeyExchange, HappensOnlyOnce) {
    log_in();
    EXPECT_FALSE(server.connection->set_encryption_type(Shared_Secret_Type::x25519_alpha));
    EXPECT_FALSE(server.connection->setIV(frame, 0));
    EXPECT_FALSE(server.connection->setSharedSecretData_ed25519(Bytes(64, 1), "other"));
    EXPECT_TRUE(server.connection->set_protocol_encryption_cipher(Protocol_Encryption_Cipher::AES_256));
    server.connection->set_command_encryption_ready({100, 0});
    client.send("hello");
    pump();
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("hello"));
    EXPECT_EQ(server.connection->getPublicKey(), "key");
}

TEST_F(Engine, APendingConnectionBelievesOnlyIntactAcksFromItsPeer) {
    server.send("initivexpand2");
    Bytes damaged = forged(OutgoingAckPacket(Role::client, 0, 0, false), 0);
    damaged[0] ^= 1;
    store_big_endian(&damaged[13], std::uint16_t{0});
    server.receive(damaged, client.address);
    EXPECT_TRUE(server_resends());
    server.receive(forged(OutgoingAckPacket(Role::client, 0, 0, false), 0), client.address);
    EXPECT_FALSE(server_resends());
}

TEST_F(Engine, ThePublicKeyNeitherAcknowledgesNorMovesAnAcceptedConnection) {
    log_in();
    run_for(11s);
    server.send("hello");
    for (const auto& from : {stranger, client.address}) {
        server.receive(forged(OutgoingAckPacket(Role::client, 0, test_client_id, false), 0), from);
        server.receive(forged(OutgoingAckPacket(Role::client, 0, test_client_id, true), 0), from);
    }
    // Commands before the ready point are still read with that key.
    server.receive(forged(OutgoingCommandPacket(Role::client, "old", test_client_id), 0), stranger);
    EXPECT_EQ(server.connection->getRemoteEndpoint(), client.address);
    EXPECT_TRUE(server_resends());
}

TEST_F(Engine, FollowsItsPeerToANewAddressOnceInTenSeconds) {
    log_in();
    for (const bool unencrypted : {false, true}) {
        const auto address = endpoint("203.0.113.1", 1000 + unencrypted);
        clock.advance(9999ms);
        server.receive(client_voice(unencrypted), address);
        EXPECT_THAT(server.sink.voices.take(), IsEmpty());
        clock.advance(1ms);
        server.receive(client_voice(unencrypted), address);
        EXPECT_THAT(server.sink.voices.take(), SizeIs(1));
        EXPECT_THAT(server.sink.notices.take(), ElementsAre("dummy_newip"));
        server.send("hello");
        EXPECT_EQ(server.sent.take().at(0).to, address);
    }
}

TEST_F(Engine, KeepsOnlyAFewCommandsOfAStranger) {
    for (std::uint16_t id = 2; id < 1000; ++id) {
        server.receive(forged(OutgoingCommandPacket(Role::client, "filler", 0), id), client.address);
    }
    EXPECT_THAT(server.sent.take(), SizeIs(31));
}

/// Text that does not compress.
std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, 0);
    std::ranges::generate(text, [&] { return static_cast<char>('!' + random() % 90); });
    return text;
}

std::size_t carry_to(Engine_Pair& pair, const Engine_Side<Plain_Server>&) {
    return pair.carry_to_server();
}

std::size_t carry_to(Engine_Pair& pair, const Engine_Side<PacketHandler>&) {
    return pair.carry_to_client();
}

/// Has the receiver busy with the first command that it gets, while the sender goes on with the others and honours its
/// window. Answers how many of those the receiver acknowledged meanwhile, which the sender need never send again.
std::size_t acknowledged_behind_a_slow_command(Engine_Pair& pair, auto& receiver, auto& sender,
                                               const std::vector<std::string>& texts) {
    std::size_t acknowledged = 0;
    receiver.sink.on_command = [&, is_first = true](const IncomingCommandPacket& command) mutable {
        if (command.is_internal() || !std::exchange(is_first, false)) return;
        // As other threads would, while this one is busy with the first command, whose acknowledgement is out.
        carry_to(pair, sender);
        for (const auto& text : texts | std::views::drop(1)) sender.send(text);
        while (carry_to(pair, receiver) > 0) acknowledged += carry_to(pair, sender);
    };
    sender.send(texts.front());
    // Less than the minute after which a client reports its losses.
    pair.run_for(30s);
    return acknowledged;
}

TEST_F(Engine, TakesAllThatAnHonestSenderSendsDuringALongHandOver) {
    log_in();
    // A join: behind a large command, the server's commands for some thousand channels.
    std::vector<std::string> texts{noise(10'000'000, 7)};
    for (int i = 0; i < 4000; ++i) texts.push_back(concat("channel ", i, ' ', noise(400, i)));
    const std::size_t acknowledged = acknowledged_behind_a_slow_command(*this, client, server, texts);
    EXPECT_EQ(acknowledged, texts.size() - 1);
    const auto commands = client.sink.commands.take();
    EXPECT_TRUE(commands == texts) << commands.size();
    EXPECT_FALSE(server.connection->isDead());
}

TEST_F(Engine, HoldsAtMostABoundOfBytesBehindAHandOverAndTakesTheRestWhenResent) {
    log_in();
    constexpr std::size_t size = 480;
    std::vector<std::string> texts;
    for (int i = 0; i < 10'000; ++i) texts.push_back(noise(size, i));
    const std::size_t acknowledged = acknowledged_behind_a_slow_command(*this, server, client, texts);
    // Room for one largest command of a client; but not all, which would be 4.8 MB.
    EXPECT_GE(acknowledged * size, IncomingResendingPacket::largest_joined(Role::server));
    EXPECT_LT(acknowledged * size, 4U << 20);
    const auto commands = server.sink.commands.take();
    EXPECT_TRUE(commands == texts) << commands.size();
    EXPECT_FALSE(client.connection->isDead());
}

// The owner of a server's engine holds a bounded amount of each client's work, and has the engine leave the client's
// new commands unacknowledged once it has that much. What the engine took before, while one of its threads was long
// with a command, waits in the engine until the owner has room again, and then comes in order: handed over at once, it
// would be more than the owner holds, and the owner would have to drop a client that never sent beyond its window.
TEST_F(Engine, HandsOverWhatItTookDuringALongHandOverOnlyAsItsOwnerHasRoom) {
    log_in();
    constexpr std::size_t room = 100;
    std::size_t waiting = 0;
    std::size_t most_waiting = 0;
    server.engine.backed_up = [&](const Connection&) { return waiting >= room; };
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) texts.push_back(concat("text ", i));
    server.sink.on_command = [&, is_first = true](const IncomingCommandPacket& command) mutable {
        if (command.is_internal()) return;
        most_waiting = std::max(most_waiting, ++waiting);
        if (!std::exchange(is_first, false)) return;
        // As other threads would, while this one is busy with the first command.
        carry_to_client();
        for (const auto& text : texts | std::views::drop(1) | std::views::take(1500)) client.send(text);
        while (carry_to_server() > 0) carry_to_client();
    };
    client.send(texts.front());
    carry_to_server();

    // The owner works off all that it has on each tick. What the client asks for meanwhile is taken behind the rest.
    std::vector<std::string> handed_over;
    for (int tick = 0; tick < 3000 && handed_over.size() < texts.size(); ++tick) {
        std::ranges::move(server.sink.commands.take(), std::back_inserter(handed_over));
        waiting = 0;
        if (tick == 3) {
            for (const auto& text : texts | std::views::drop(1501)) client.send(text);
        }
        this->tick();
        pump();
    }
    EXPECT_EQ(most_waiting, room);
    EXPECT_TRUE(handed_over == texts) << handed_over.size() << " of " << texts.size();
    EXPECT_FALSE(server.connection->isDead());
    EXPECT_FALSE(client.connection->isDead());
}

// A full window is what a server that sends much has all the time. A client whose commands it dropped for that would
// have to send them again; only a queue that the client does not work off is held against it.
TEST_F(Engine, TakesAClientsCommandsWhileItsWindowIsFullButNotWhileItsQueueIsDeep) {
    log_in();
    // Acknowledged, they open the congestion window wide enough for a whole window of short commands.
    for (int i = 0; i < 300; ++i) server.send("grow");
    pump();
    client.sink.commands.take();

    server.send_many(Send_Window::ack_window_size + 10, "full");
    EXPECT_EQ(server.sent.take().size(), Send_Window::ack_window_size);
    client.send("while full");
    carry_to_server();
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("while full"));

    server.send_many(Send_Window::hold_back_depth, "deep");
    client.send("while deep");
    carry_to_server();
    EXPECT_THAT(server.sink.commands.take(), IsEmpty());
    pump();
    EXPECT_THAT(server.sink.commands.take(), IsEmpty());
    // Once the client has taken enough, its command comes again and is taken.
    run_for(3s);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("while deep"));
}

// A client that reads, however slowly, pays for each new command with a packet that it has acknowledged meanwhile,
// and so never has to give one up. One that reads nothing gets nothing more taken.
TEST_F(Engine, TakesANewCommandWhileItsQueueIsDeepForEachPacketThatTheClientHasAcknowledgedMeanwhile) {
    log_in();
    server.send_many(Send_Window::hold_back_depth + 1000, "deep");
    auto down = server.sent.take();
    client.send("first");
    client.send("second");
    const auto commands = client.sent.take();
    const auto offer = [&] {
        for (const auto& datagram : commands) server.receive(datagram.bytes, client.address);
        return server.sink.commands.take();
    };
    EXPECT_THAT(offer(), IsEmpty());

    for (const char* expected : {"first", "second"}) {
        client.receive(down.front().bytes, server.address);
        down.erase(down.begin());
        carry_to_server();
        EXPECT_THAT(offer(), ElementsAre(expected));
        EXPECT_THAT(offer(), IsEmpty());
    }
}

// A private text has two answers, its echo and its reply. Were each new command paid for with one packet that the
// client acknowledged, the queue of a client that reads more slowly than it asks would still grow by a packet for each,
// up to its end, and the server would end a client that reads every answer. Nor may the client give up a command that
// the server holds back while it delivers: however slow the path, both sides keep making progress.
class SlowPath : public Engine, public testing::WithParamInterface<std::size_t> {};

TEST_P(SlowPath, AnswersEveryCommandOfAClientThatReadsMoreSlowlyThanItAsksThoughEachHasTwoAnswers) {
    log_in();
    server.sink.on_command = [&](const IncomingCommandPacket& command) {
        if (command.getCommandData() != "ask") return;
        server.send("reply");
        server.send("echo");
    };
    constexpr std::size_t asked = 10'000;
    std::size_t answers = 0;
    client.sink.on_command = [&](const IncomingCommandPacket& command) {
        answers += command.getCommandData() == "reply" || command.getCommandData() == "echo";
    };
    client.send_many(asked, "ask");

    // The path to the client lets so many of the server's commands through a tick, in order, and all else at once.
    const std::size_t per_tick = GetParam();
    std::deque<Bytes> on_the_way;
    for (std::size_t tick = 0;
         tick < 40 * asked && answers < 2 * asked && !server.connection->isDead() && !client.connection->isDead();
         ++tick) {
        carry_to_server();
        for (auto& datagram : server.sent.take()) {
            if (IncomingPacket(Role::client, datagram.bytes).getType() == Packet_Type::COMMAND) {
                on_the_way.push_back(std::move(datagram.bytes));
            } else {
                client.receive(std::move(datagram.bytes), server.address);
            }
        }
        for (std::size_t i = 0; i < per_tick && !on_the_way.empty(); ++i) {
            client.receive(std::move(on_the_way.front()), server.address);
            on_the_way.pop_front();
        }
        this->tick();
    }
    EXPECT_EQ(answers, 2 * asked);
    EXPECT_FALSE(server.connection->isDead());
    EXPECT_FALSE(client.connection->isDead());
    EXPECT_FALSE(log.contains("resends of COMMAND"));
}

INSTANTIATE_TEST_SUITE_P(Engine, SlowPath, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::to_string(info.param) + "PacketsATick";
                         });

// The server may hold a command back for as long as it delivers, and not much longer.
TEST_F(Engine, GivesACommandUpOnlyOnceTheServerHasStoppedDelivering) {
    log_in();
    std::size_t delivered = 0;
    client.sink.on_command = [&](const IncomingCommandPacket& command) {
        delivered += command.getCommandData() == "notice";
    };
    client.send("ask");
    // None of the client's commands reaches the server, all else does; the server sends one notice a second.
    const auto carry = [&](bool delivering) {
        for (auto& datagram : client.sent.take()) {
            if (IncomingPacket(Role::server, datagram.bytes).getType() != Packet_Type::COMMAND) {
                server.receive(std::move(datagram.bytes), client.address);
            }
        }
        if (delivering) {
            carry_to_client();
        } else {
            server.sent.take();
        }
    };
    for (std::size_t tick = 0; tick < 6000; ++tick) {
        if (tick % 100 == 0) server.send("notice");
        carry(true);
        this->tick();
    }
    EXPECT_EQ(delivered, 60U);
    EXPECT_FALSE(client.connection->isDead());

    const auto stopped = clock.now();
    while (!client.connection->isDead() && clock.now() < stopped + 60s) {
        carry(false);
        tick();
    }
    EXPECT_TRUE(client.connection->isDead());
    EXPECT_GE(clock.now() - stopped, 17s);
    EXPECT_LE(clock.now() - stopped, 18s + 19s);
    EXPECT_TRUE(log.contains("resends of COMMAND"));
}

// A client that has the server answer command after command and reads none of the answers gets as many taken as the
// hold-back depth allows, and nothing more however long it goes on: what the server keeps for it is bounded.
TEST_F(Engine, KeepsABoundedAmountForAClientThatAsksMuchAndReadsNothing) {
    log_in();
    const std::string answer = noise(440, 9);
    server.sink.on_command = [&](const IncomingCommandPacket& command) {
        if (!command.is_internal()) server.send(answer);
    };
    // It takes the acknowledgements of its own commands, and answers pings, but acknowledges nothing.
    const auto reads_nothing = [&] {
        std::size_t acknowledged = 0;
        for (auto& datagram : server.sent.take()) {
            const Packet_Type type = IncomingPacket(Role::client, datagram.bytes).getType();
            if (type == Packet_Type::COMMAND) continue;
            acknowledged += type == Packet_Type::ACK;
            client.receive(std::move(datagram.bytes), server.address);
        }
        return acknowledged;
    };
    std::size_t taken = 0;
    const auto ask = [&] {
        carry_to_server();
        taken += server.sink.commands.take().size();
        return reads_nothing();
    };

    const std::size_t before = heap_in_use();
    for (std::size_t acknowledged = 1; acknowledged > 0;) {
        client.send_many(64, "ask");
        acknowledged = ask();
    }
    EXPECT_GE(taken, Send_Window::hold_back_depth);
    EXPECT_LE(taken, Send_Window::hold_back_depth + 2 * Send_Window::ack_window_size);
    const std::size_t held = heap_in_use() - before;
    // A packet of the answer, with all that comes with it: the queue's share, the client's few waiting commands.
    constexpr std::size_t most_per_packet = 700;
    EXPECT_LT(held, taken * most_per_packet) << held / taken << " bytes a packet";

    // Within the time that the server gives its oldest packet to be acknowledged.
    const std::size_t taken_at_depth = taken;
    for (int tick = 0; tick < 1500; ++tick) {
        this->tick();
        ask();
    }
    EXPECT_EQ(taken, taken_at_depth);
    EXPECT_LT(heap_in_use() - before, held + (64 << 10));
    EXPECT_FALSE(server.connection->isDead());
}

// The client waits only for the acknowledgement of a command that was taken, which costs nothing, however deep the
// queue.
TEST_F(Engine, AcknowledgesACopyOfACommandThatItHasTakenWhileItsQueueIsDeep) {
    log_in();
    client.send("taken");
    const auto command = client.sent.take().at(0).bytes;
    server.receive(command, client.address);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("taken"));
    server.send_many(Send_Window::hold_back_depth + 1000, "deep");
    server.sent.take();

    server.receive(command, client.address);
    const auto answers = server.sent.take();
    ASSERT_THAT(answers, SizeIs(1));
    EXPECT_EQ(IncomingPacket(Role::client, answers.front().bytes).getType(), Packet_Type::ACK);
    EXPECT_THAT(server.sink.commands.take(), IsEmpty());
}

// Of either priority: one of low priority is acknowledged only as it is handed over, yet its first fragments before,
// or it could never come whole through a window that is far shorter.
TEST_F(Engine, TakesTheLargestCommandThatAClientMaySendThoughItDoesNotShrink) {
    log_in();
    const std::string text = noise(IncomingResendingPacket::largest_joined(Role::server), 3);
    client.send(text);
    client.engine.addOutPacket_con(*client.connection, OutgoingCommandLowPacket(Role::client, text, test_client_id));
    run_for(2s);
    const auto commands = server.sink.commands.take();
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_TRUE(commands.front() == text);
    EXPECT_TRUE(commands.back() == text);
    EXPECT_FALSE(log.contains("resends of COMMAND"));
}

// A client says goodbye once all its low-priority commands are acknowledged, and the server hands its two streams over
// on different threads. Here the first such command is still being handed over when the rest arrive, as on another of
// the server's threads, and the client goes on as soon as it may: the goodbye must still come last, and no copy that
// comes again may be acknowledged before its command has been handed over.
TEST_F(Engine, HandsOverEveryLowPriorityCommandOfAClientBeforeItsGoodbye) {
    log_in();
    for (const char* text : {"poke", "chat notice", "whisper list"}) {
        client.engine.addOutPacket_con(*client.connection,
                                       OutgoingCommandLowPacket(Role::client, text, test_client_id));
    }
    auto goodbye = client.command_packet("goodbye");
    goodbye.makeFinalPacket();
    client.engine.addOutPacket_con(*client.connection, std::move(goodbye));
    const auto low = client.sent.take();
    ASSERT_THAT(low, SizeIs(3));

    std::size_t acknowledged_meanwhile = 0;
    server.sink.on_command = [&, is_first = true](const IncomingCommandPacket&) mutable {
        if (!std::exchange(is_first, false)) return;
        for (const auto& datagram : low | std::views::drop(1)) {
            server.receive(datagram.bytes, client.address);
            server.receive(datagram.bytes, client.address);
        }
        for (std::size_t carried = 1; carried > 0;) {
            carried = carry_to_client();
            acknowledged_meanwhile += carried;
            carried += carry_to_server();
        }
    };
    server.receive(low.front().bytes, client.address);
    EXPECT_EQ(acknowledged_meanwhile, 0U);
    pump();
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("poke", "chat notice", "whisper list", "goodbye"));

    // Copies of those that were handed over are acknowledged again, and not delivered.
    for (const auto& datagram : low) server.receive(datagram.bytes, client.address);
    const auto answers = server.sent.take();
    ASSERT_THAT(answers, SizeIs(3));
    for (const auto& answer : answers) {
        EXPECT_EQ(IncomingPacket(Role::client, answer.bytes).getType(), Packet_Type::ACK_LOW);
    }
    EXPECT_THAT(server.sink.commands.take(), IsEmpty());
}

// A host's burst of long requests: what the queue cannot take whole is refused at once, and nothing of it goes; the
// rest arrives, and the connection goes on.
TEST_F(Engine, RefusesACommandThatItsQueueCannotTakeWholeAndGoesOn) {
    log_in();
    std::vector<std::string> taken;
    std::size_t refused = 0;
    for (unsigned i = 0; i < 16; ++i) {
        std::string text = noise((1 << 20) - 4096, i);
        const Error result = client.engine.queue_command(client.command_packet(text));
        if (result == Error::ok) {
            taken.push_back(std::move(text));
        } else {
            EXPECT_EQ(result, Error::currently_not_possible);
            ++refused;
        }
    }
    EXPECT_GT(refused, 0U);
    EXPECT_FALSE(client.connection->isDead());
    run_for(1s);
    const auto commands = server.sink.commands.take();
    EXPECT_TRUE(commands == taken) << commands.size() << " of " << taken.size();
    EXPECT_EQ(client.engine.queue_command(client.command_packet("still here")), Error::ok);
    pump();
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("still here"));
}

TEST_F(Engine, DiscardsACommandTooLargeToTakeAndGoesOn) {
    log_in();
    client.send(noise(IncomingResendingPacket::largest_joined(Role::server) * 3 / 2, 5));
    client.send("behind");
    run_for(30s);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("behind"));
    EXPECT_TRUE(log.contains("Command Packet size limit exceeded, discarding packet"));
    EXPECT_FALSE(client.connection->isDead());
}

TEST(EngineOfEitherFamily, SendsNoCommandInMorePacketsThanItsPeerCanReceiveAndGoesOn) {
    // In 1097-byte fragments it fits the receiver's window of IDs, in 489-byte ones it does not.
    for (const bool ipv6 : {true, false}) {
        Engine_Pair pair(ipv6);
        const Log_Capture log;
        pair.log_in();
        const std::string text = noise(12'500'000, 11);
        pair.server.send(text);
        pair.server.send("behind");
        pair.run_for(1s);
        const auto commands = pair.client.sink.commands.take();
        if (ipv6) {
            EXPECT_TRUE(commands == (std::vector{text, std::string("behind")})) << commands.size();
        } else {
            EXPECT_THAT(commands, ElementsAre("behind"));
            EXPECT_TRUE(log.contains("more than the peer can receive at once"));
        }
        EXPECT_FALSE(pair.server.connection->isDead());
    }
}

TEST_F(Engine, GoesOnBehindACorruptCommand) {
    constexpr std::uint8_t boundary = 0x10;
    constexpr std::uint8_t compressed = 0x40;
    const auto receive = [&](std::uint16_t id, std::string_view text, std::uint8_t flags) {
        OutgoingCommandPacket packet(Role::client, text, 0);
        packet.getPacketData()[wire::type_offset(Role::client)] |= flags;
        server.receive(forged(std::move(packet), id), client.address);
    };
    receive(3, "behind", 0);
    receive(2, "nonsense", boundary);
    receive(1, std::string("\x47\x11\0\0\0\0\0\x01\0", 9), boundary | compressed);
    EXPECT_THAT(server.sink.commands.take(), ElementsAre("behind"));
    EXPECT_EQ(server.connection->getLastCompletePacketID(Packet_Type::COMMAND), 3);
    EXPECT_TRUE(log.contains("Command Packet size decompression size mismatch, discarding packet"));
}

TEST_F(Engine, AStrangerCannotFloodTheLog) {
    log_in();
    const Bytes far_ahead = forged(OutgoingCommandPacket(Role::client, "far ahead", test_client_id), 0x7000);
    for (int round = 0; round < 2; ++round, clock.advance(11s)) {
        for (int i = 0; i < 100; ++i) server.receive(far_ahead, stranger);
    }
    EXPECT_EQ(
        std::ranges::count(log.records(), "Resending packet missed arrival window", &Log_Capture::Record::message), 2);
}

TEST_F(Engine, AHostMayLookAtTheConnectionFromItsLogCallback) {
    struct Curious_Sink final : LogBase {
        void flush() override {}
        void closeLogID(std::uint64_t) override {}
        void doLog(const std::string&, LogLevel, const std::string&, std::uint64_t, const std::string&,
                   const std::string&) override {
            seen.push_back(connection->getRemotePort());
        }
        Connection* connection = nullptr;
        std::vector<std::uint16_t> seen;
    } sink;
    sink.connection = server.connection.get();

    server.receive(forged(OutgoingCommandPacket(Role::client, "far ahead", 0), 0x7000), client.address);
    server.send("hello");
    EXPECT_TRUE(server.connection->isAckWaiter(Packet_Type::COMMAND, 0));
    clock.advance(37s);
    tick();
    EXPECT_TRUE(log.contains("system clock (>)"));
    EXPECT_THAT(sink.seen, testing::Contains(client.address.get_port()));
}

TEST_F(Engine, DropsAWhisperThatLacksItsTargets) {
    log_in();
    Bytes whisper = client_voice(true);
    whisper[wire::type_offset(Role::client)] |= static_cast<std::uint8_t>(Packet_Type::VOICE_WHISPER);
    whisper.resize(16 + 2 + 8 + 2 - 1);
    server.receive(whisper, client.address);
    EXPECT_THAT(server.sink.voices.take(), IsEmpty());
    EXPECT_TRUE(log.contains("Invalid Voice Packet received, dropping"));
}

TEST_F(Engine, RelaysVoiceInEachListenersOwnNumberingAndForm) {
    log_in();
    std::vector<std::uint16_t> receivers{9};
    for (std::uint16_t id = 100; id < 200; ++id) {
        const auto other = server.engine.add_connection({.peer = endpoint("203.0.113.1", id)});
        agree_on_keys(*other);
        server.engine.acceptConnection({}, id, other.get(), false, true);
        receivers.push_back(id);
    }
    receivers.push_back(test_client_id);
    const OutgoingVoicePacket voice({.data = frame, .latency_deviation = 3}, Voice_Relay{.talker = 5});
    server.engine.relay_voice(voice, {&test_client_id, 1});
    server.sent.take();
    server.engine.relay_voice(voice, receivers);

    const auto copies = server.sent.take();
    ASSERT_THAT(copies, SizeIs(101));
    EXPECT_EQ(copies[70].to.get_port(), 170);
    // All these connections have the same keys, so our one client can read any copy.
    client.receive(copies[70].bytes, server.address);
    client.receive(copies[100].bytes, server.address);
    const auto heard = client.sink.voices.take();
    ASSERT_THAT(heard, SizeIs(2));
    EXPECT_EQ(heard[0].getPacketID(), 0);
    EXPECT_EQ(heard[0].getLatencyDeviation(), 255);
    EXPECT_EQ(heard[1].getPacketID(), 1);
    EXPECT_EQ(heard[1].getLatencyDeviation(), 3);
    for (const auto& copy : heard) EXPECT_EQ(to_bytes(copy.getVoiceData()), frame);

    tick();
    EXPECT_EQ(server.engine.getPacketHandlerWideStatConnection().getBytesSent(speech),
              100U * (36 + 28) + 2 * (37 + 28));
}

TEST_F(Engine, DropsAPeerAfterNineteenUnansweredPings) {
    log_in();
    run_for(28s, false);
    EXPECT_THAT(server.sink.notices.take(), IsEmpty());
    EXPECT_THAT(client.sink.notices.take(), testing::AllOf(SizeIs(28), testing::Each("dummy_timerevent")));
    run_for(1s, false);
    EXPECT_THAT(server.sink.notices.take(), ElementsAre("dummy_connectionlost immediate=1"));
    EXPECT_TRUE(log.contains("Dropping client 7 because of ping timeout 19 0 0"));
    EXPECT_FALSE(client.engine.connection());
}

TEST_F(Engine, OnlyAConnectedClientReportsItsLossEachMinute) {
    log_in();
    run_for(61s);
    EXPECT_THAT(server.sink.commands.take(),
                ElementsAre(StartsWith("connectioninfoautoupdate connection_server2client_packetloss_speech=0.0000 ")));
    EXPECT_THAT(client.sink.commands.take(), IsEmpty());
    client.engine.onRemoveConnection_clid(server_connection_key);
    run_for(61s);
    EXPECT_THAT(server.sink.commands.take(), IsEmpty());
}

TEST_F(Engine, CountsJunkAsKeepAlive) {
    server.receive(Bytes(5), stranger);
    tick();
    EXPECT_EQ(server.engine.getPacketHandlerWideStatConnection().getBytesReceived(keepalive), 5U + 28);
}

TEST_F(Engine, AClientsReportReachesTheServersRecord) {
    log_in();
    EXPECT_THAT(client.connection->getConnectionInfoPropsString(), Not(HasSubstr("connection_ping")));
    run_for(7s);
    for (int i = 0; i < 16; ++i) {
        server.engine.relay_voice({{.data = frame}, Voice_Relay{}}, {&test_client_id, 1});
        if (i == 0) server.sent.take();
        carry_to_client();
    }
    run_for(1s);

    float loss = 0;
    EXPECT_EQ(server.connection->getPacketloss(speech, loss), Error::currently_not_possible);
    const ParameterParser report(client.connection->getConnectionInfoPropsString());
    EXPECT_EQ(server.engine.updateRemoteConnectionInfo(8, report), Error::invalid_client_id);
    ASSERT_EQ(server.engine.updateRemoteConnectionInfo(test_client_id, report), Error::ok);
    EXPECT_EQ(server.connection->getPacketloss(speech, loss), Error::ok);
    EXPECT_FLOAT_EQ(loss, 0.005F);

    bool outdated = true;
    std::string text;
    server.engine.getRemoteConnectionInfoPropsString(test_client_id, vf_all, outdated, text);
    EXPECT_FALSE(outdated);
    for (const char* item : {"connection_ping=0", "connection_connected_time=8000 ", "connection_client_ip=192.0.2.2 ",
                             "connection_server_ip=192.0.2.2 ", "connection_packets_received_speech=15 ",
                             "connection_bandwidth_received_last_second_speech=960 "}) {
        EXPECT_THAT(text, HasSubstr(item));
    }
    clock.advance(701ms);
    EXPECT_FALSE(server.connection->isRemoteConnectionInfoValid());
}

TEST_F(Engine, TheServersViewOfAClientLastsFiveSeconds) {
    const std::string losses =
        " connection_client2server_packetloss_speech=0.2 connection_client2server_packetloss_keepalive=0"
        " connection_client2server_packetloss_control=0 connection_client2server_packetloss_total=0.1";
    const auto report = [&](const std::string& text) {
        return client.connection->clientSetServerGeneratedConnectionInfoPart(ParameterParser(text + losses));
    };
    float loss = 0;
    EXPECT_EQ(report("connection_client_ip=a"), Error::parameter_not_found);
    EXPECT_EQ(client.connection->getOneWayPacketloss(total, false, loss), Error::currently_not_possible);

    EXPECT_EQ(report("connection_client_ip=a connection_client_port=5 connection_idle_time=9"), Error::ok);
    EXPECT_EQ(client.connection->getOneWayPacketloss(total, false, loss), Error::ok);
    EXPECT_FLOAT_EQ(loss, 0.1F);
    std::uint32_t port = 0;
    clock.advance(5000ms);
    EXPECT_EQ(client.connection->getOtherSideRemotePort(port), Error::ok);
    EXPECT_EQ(port, 5U);
    clock.advance(1ms);
    EXPECT_EQ(client.connection->getOtherSideRemotePort(port), Error::currently_not_possible);
}

} // namespace
} // namespace com::zentravox::test
