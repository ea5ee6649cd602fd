/*
 * Drives a running server with random logins, ticks and client commands, and after each step
 * compares what the clients were told with the server's own tree. A voice packet from the newest
 * client then checks that voice reaches the listeners the tree implies. Commands come from
 * patterns whose capital letters are replaced by random values, many of them refused on purpose.
 * The second test also lets the host change the server from inside its callbacks. All draws come
 * from one generator seeded by the test parameter.
 */
#include <random>

#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

/// In these, `C` stands for a channel, `U` for a client, `N` for a name and `B` for 0 or 1.
constexpr std::string_view command_patterns[] = {
    "channelcreate cpid=C channel_name=N",
    "channelcreate cpid=C channel_name=N channel_delete_delay=B channel_order=C",
    "channelcreate cpid=C channel_name=N channel_flag_semi_permanent=B",
    "channelcreate cpid=C channel_name=N channel_flag_permanent=1 channel_description=N",
    "channelcreate channel_name=N channel_flag_permanent=1 channel_flag_default=B",
    "channeledit cid=C channel_name=N split=B",
    "channeledit cid=C channel_order=C",
    "channeledit cid=C channel_flag_permanent=B channel_flag_semi_permanent=B",
    "channeledit cid=C channel_flag_semi_permanent=B channel_delete_delay=B",
    "channeledit cid=C channel_flag_default=1",
    "channeledit cid=C channel_needed_talk_power=B channel_maxclients=B channel_flag_maxclients_unlimited=B",
    "channelmove cid=C cpid=C",
    "channelmove cid=C cpid=C order=C",
    "channeldelete cid=C force=B",
    "channelsubscribe cid=C|cid=C",
    "channelunsubscribe cid=C|cid=C",
    "channelsubscribeall",
    "channelunsubscribeall",
    "clientmove cid=C clid=0",
    "clientmove cid=C clid=U",
    "clientmove cid=C -continueonerror clid=U|clid=U|clid=0",
    "clientkick reasonid=4 -continueonerror clid=U|clid=U",
    "clientupdate client_nickname=N client_away=B",
    "clientupdate client_talk_request=1",
    "clientmute clid=U|clid=U",
    "clientunmute clid=U",
    "sendtextmessage targetmode=2 msg=N",
    "getconnectioninfo clid=U",
    "setconnectioninfo",
};

class Random_Commands : public Running_Server, public testing::WithParamInterface<unsigned> {
protected:
    static constexpr int steps = 150;

    // Returns 0 to limit - 1, and limit must not be 0. The plain remainder keeps the draws the
    // same across standard libraries, which a standard distribution would not promise.
    std::size_t below(std::size_t limit) { return m_random() % limit; }

    /// Mostly one that exists.
    template <class Id>
    Id any_of(const std::vector<Id>& ids) {
        // The test for an empty list comes first, as below(0) would divide by zero. One draw in
        // eight gives 0, which brings in the special meanings of 0, such as the sender itself in
        // "clientmove clid=0".
        return ids.empty() || below(8) == 0 ? 0 : ids[below(ids.size())];
    }

    ChannelID any_channel() { return any_of(server->getChannelList()); }
    ClientID any_client() { return any_of(server->getClientList()); }
    // Forty names are few enough for clashes to occur, so refusals of a taken name are exercised
    // too.
    std::string any_name() { return concat("name", below(40)); }

    std::string any_command() {
        std::string command;
        // Each capital is drawn on its own, so "channelmove cid=C cpid=C" may become "channelmove
        // cid=3 cpid=3". A new pattern must not use these four capitals in its fixed text, or they
        // would be replaced as well.
        for (const char letter : command_patterns[below(std::size(command_patterns))]) {
            command += letter == 'C'   ? concat(any_channel())
                       : letter == 'U' ? concat(any_client())
                       : letter == 'N' ? any_name()
                       : letter == 'B' ? concat(below(2))
                                       : concat(letter);
        }
        return command;
    }

    /// Lets somebody come, the time pass, or a client send a command, which it answers.
    std::string step() {
        const ClientID id = any_client();
        // An ID of 0 finds no connected client, so the step becomes a login while fewer than six
        // clients are there, and a tick otherwise.
        Test_Client* sender =
            network.find([&](const Test_Client& client) { return client.connected && client.id == id; });
        if (!sender && server->getClientList().size() < 6) {
            join_in(any_channel(), any_name());
            return "a login";
        }
        if (!sender) {
            tick(600ms);
            return "a tick";
        }
        const std::string command = any_command();
        // An Error converts to true on failure, so this counts the commands that succeeded.
        m_accepted += sender->send(command) ? 0 : 1;
        return command;
    }

    // Makes one change through the server's own interface. The results are ignored because the
    // random IDs may be 0 or unsuitable; what counts is that the views still agree afterwards.
    void meddle() {
        ChannelID created = 0;
        const ClientID client = any_client();
        const ChannelID channel = any_channel();
        switch (below(6)) {
            case 0: server->kickClientFromServer(std::array{client}, "", false); break;
            case 1: server->deleteChannel(channel, true); break;
            case 2: server->moveChannel(channel, any_channel(), 0); break;
            case 3: server->clientMove(std::array{client, any_client()}, channel); break;
            case 4:
                server->setClientVariableAsString(client, CLIENT_NICKNAME, any_name());
                server->flushClientVariable(client);
                break;
            default:
                server->setChannelVariableAsString(0, CHANNEL_NAME, any_name());
                server->setChannelVariableAsInt(0, CHANNEL_FLAG_PERMANENT, static_cast<int>(below(2)));
                server->flushChannelCreation(channel, created);
        }
    }

    /// Everybody whom the tree puts into the talker's channel must hear it, unless something stands in the way.
    void expect_voice_to_follow_the_tree(Test_Client& talker) {
        // Drops what has piled up, so that the one packet sent below is all that take_voice() can
        // find.
        forget();
        talker.say({Voice_Content{.codec = CODEC_OPUS_VOICE}, talker.id});
        const std::lock_guard lock(server->lock());
        for (Test_Client& other : network.clients) {
            if (!other.connected) continue;
            // Hearing requires the talker's channel, a talker who is not away and a listener who
            // has not muted the talker. The others must get exactly 0 packets, so stray voice
            // fails as well.
            const bool hears = &other != &talker && channel_of(other) == channel_of(talker) &&
                               client_property(talker, CLIENT_AWAY) == "0" &&
                               !server->getClient(other.id)->isInMuteList(talker.id);
            EXPECT_EQ(other.take_voice().size(), hears ? 1U : 0U);
        }
    }

    void run() {
        for (int count = 0; count < steps; ++count) {
            const std::string action = step();
            // Compared after each step, so a failure names the very action that broke the
            // agreement.
            ASSERT_EQ(disagreement(), "") << "after step " << count << ", " << action;
            if (network.clients.back().connected) expect_voice_to_follow_the_tree(network.clients.back());
        }
        // At least 31 of the 150 steps must be accepted commands; otherwise a run of mere refusals
        // would pass without testing much.
        EXPECT_GT(m_accepted, steps / 5);
    }

private:
    std::mt19937 m_random{GetParam()};
    int m_accepted = 0;
};

TEST_P(Random_Commands, LeaveEveryViewEqualToTheTreeAndNobodyDisconnected) {
    run();
    // A client that logged in without an error must still be connected at the end. The meddling
    // test leaves this out, since its host may kick clients from the server.
    for (const Test_Client& client : network.clients) EXPECT_EQ(client.connected, !client.login_result);
}

TEST_P(Random_Commands, LeaveEveryViewEqualToTheTreeWhileTheHostMeddlesFromItsCallbacks) {
    // About one callback in five changes the server while it is still handling the action that
    // raised the callback.
    host.meddle = [&] {
        if (below(5) == 0) meddle();
    };
    run();
}

// Seeds 0 to 3 are run, as the end of the range is excluded.
INSTANTIATE_TEST_SUITE_P(Seeds, Random_Commands, testing::Range(0U, 4U));

} // namespace
} // namespace com::zentravox::test
