/*
 * Checks how commands are accepted, refused, ordered and answered before and around their actual
 * work. Most tests post raw text, let the server work and compare the exact reply lines, since the
 * presence of a reply and of its return code matters as much as the error. Others use send(),
 * which yields just the resulting error. Limits are approached from both sides, with packets and
 * backlogs that just fit and ones that do not.
 */
#include "server/virtual_server/core/server_strand.hpp"
#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

class Dispatcher : public Running_Server {
protected:
    // Takes everything the client has received, notifications and earlier leftovers included, so
    // an empty result means that nothing at all was sent to it.
    std::vector<std::string> replies_to(Test_Client& client, const std::string& command, bool is_internal = false) {
        client.post(command, is_internal);
        work();
        return client.take();
    }

    // The size counts the packet header, so the text itself is shorter by that much. The command
    // must end in an open parameter such as "pad=" to absorb the filling, and must fit the size,
    // or the unsigned subtraction wraps around.
    static std::string padded(const std::string& command, std::size_t packet_size) {
        return command + std::string(packet_size - wire::header_size(Role::client) - command.size(), 'x');
    }
};

TEST_F(Dispatcher, SuccessIsAnsweredOnlyWithAReturnCode) {
    EXPECT_THAT(replies_to(ann, ""), IsEmpty());
    EXPECT_THAT(replies_to(ann, "clientunmute clid=2"), IsEmpty());
    EXPECT_THAT(replies_to(ann, "clientunmute clid=2 return_code=a\\sb"),
                ElementsAre("error id=0 msg=ok return_code=a\\sb"));
    // This command succeeds with ID 3 instead of 0. It still counts as success, so it too is
    // silent without a return code.
    EXPECT_THAT(replies_to(ann, "setconnectioninfo"), IsEmpty());
    EXPECT_THAT(replies_to(ann, "setconnectioninfo return_code=1"), ElementsAre("error id=3 msg=ok return_code=1"));
    EXPECT_THAT(replies_to(ann, "clientmove"), ElementsAre("error id=1539 msg=parameter\\snot\\sfound"));
    // An unknown command loses its return code, unlike one from a disabled group, tested further
    // down.
    EXPECT_THAT(replies_to(ann, "nonsense return_code=1"), ElementsAre("error id=256 msg=command\\snot\\sfound"));
}

TEST_F(Dispatcher, BadParametersAreRefusedBeforeAnythingHappens) {
    // Some rows fail by a narrow margin: 65536 is one more than 16 bits hold, the second block of
    // "clid=0|cid=2" lacks a clid, and counts of 1 and 1 promise two IDs where one follows. The
    // dummy command is unknown when a client sends it as its own.
    const std::pair<const char*, Error> cases[] = {
        {"clientmove cid=x clid=0", Error::convert_error},
        {"clientmove cid=2 clid=0|cid=2", Error::parameter_not_found},
        {"clientmove cid=2 clid=65536", Error::convert_error},
        {"clientkick reasonid=3 clid=2", Error::invalid_parameter},
        {"channelcreate cpid=x channel_name=a", Error::convert_error},
        {"channeledit cid=2 split=x channel_topic=a", Error::convert_error},
        {"channeldelete cid=5 force=yes", Error::convert_error},
        {"channelsubscribe", Error::parameter_not_found},
        {"sendtextmessage targetmode=1 msg=a", Error::parameter_not_found},
        {"setwhisperlist clid=1 cidc=256 clidc=0", Error::invalid_parameter},
        {"setwhisperlist clid=1 cidc=1 clidc=1 id=1", Error::invalid_parameter},
        {"dummy_connectionlost", Error::command_not_found},
        {"ftlist", Error::not_implemented},
        {"ftgetfilelist cid=1 cpw path=\\/", Error::database_empty_result_set},
    };
    // An error alone would not show that nothing was done first, so the state is compared and the
    // host must not have been asked anything.
    const std::string before = state();
    for (const auto& [command, error] : cases) EXPECT_EQ(ann.send(command), error) << command;
    EXPECT_EQ(state(), before);
    EXPECT_THAT(host.questions, IsEmpty());
}

TEST_F(Dispatcher, OversizedCommandsAreRefusedInTheirTurn) {
    // 9216 bytes with the header are the most that is accepted here; one more is refused, and that
    // reply has no return code.
    ann.post(padded("clientunmute clid=2 return_code=1 pad=", 9216));
    ann.post(padded("clientunmute clid=2 return_code=2 pad=", 9217));
    // For this command the unknown name is reported, not the size.
    ann.post(padded("servergroupaddperm return_code=3 pad=", 9217));
    // Even packets with 1 MiB each are answered one by one in the order posted, without costing
    // Ann her connection.
    for (int count = 0; count < 3; ++count) ann.post(padded("clientmove pad=", 1 << 20));
    work();
    EXPECT_THAT(ann.take(),
                ElementsAre("error id=0 msg=ok return_code=1", "error id=1541 msg=invalid\\sparameter\\ssize",
                            StartsWith("error id=256 "), StartsWith("error id=1541 "), StartsWith("error id=1541 "),
                            StartsWith("error id=1541 ")));
    EXPECT_TRUE(ann.connected);
}

// ID 0 denotes the server where it is an invoker, so a peer that has no ID yet must not pass for
// it. Its channeldelete is ignored without a reply, despite the return code.
TEST_F(Dispatcher, APeerWithoutAClientIDCannotActAsTheServer) {
    Test_Client& nobody = stranger();
    EXPECT_THAT(replies_to(nobody, "channeldelete cid=5 return_code=1"), IsEmpty());
    EXPECT_TRUE(has_channel(5));
    EXPECT_THAT(replies_to(nobody, "dummy_connectfailed status=1797", true), IsEmpty());
    EXPECT_THAT(replies_to(nobody, "clientinit"), ElementsAre(StartsWith("error id=256 ")));
    EXPECT_TRUE(nobody.got_final_packet);
}

TEST_F(Dispatcher, ADisabledGroupIsUnknownButKeepsTheReturnCode) {
    EXPECT_EQ(parser.disableClientCommand(9), Error::ok);
    // Disabling a group twice is a success of its own kind, not an error.
    EXPECT_EQ(parser.disableClientCommand(9), Error::ok_0x0003);
    EXPECT_EQ(parser.disableClientCommand(13), Error::invalid_parameter);
    EXPECT_EQ(parser.disableClientCommand(-1), Error::invalid_parameter);
    EXPECT_THAT(replies_to(ann, "channelunsubscribeall return_code=1"),
                ElementsAre("error id=256 msg=command\\snot\\sfound return_code=1"));
    EXPECT_EQ(ann.send("servergetvariables"), Error::ok);
    EXPECT_EQ(ann.send("clientmove cid=2 clid=0"), Error::ok);
}

TEST_F(Dispatcher, AServerThatIsGoneIsNamedInTheReply) {
    Test_Client& browser = join_from_web("Web");
    // With the server destroyed, the comparison of views at the end of the test is skipped.
    server.reset();
    forget();
    EXPECT_EQ(browser.send("clientupdate client_away=1"), Error::invalid_server_id);
    // A lost connection leaves nobody to answer, so this stays silent while the next internal
    // command gets an error.
    EXPECT_THAT(replies_to(browser, "dummy_connectionlost", true), IsEmpty());
    EXPECT_THAT(replies_to(browser, "dummy_sender_report_received", true), ElementsAre(StartsWith("error id=1033 ")));
}

TEST_F(Dispatcher, AClientWhoseBacklogOverflowsIsDroppedAndOthersAreServed) {
    const std::string command = padded("clientunmute clid=2 return_code=1 pad=", 8000);
    // Each waiting command costs its text plus a fixed overhead. The division rounds down, so this
    // many stay within the limit.
    const std::size_t fitting =
        server::Server_Strand::backlog_limit / (command.size() + server::Server_Strand::work_overhead);
    for (std::size_t count = 0; count < fitting; ++count) ann.post(command);
    work();
    EXPECT_EQ(ann.take().size(), fitting);

    const Log_Capture log;
    // Nothing is worked off while these are posted, so they pile up to three times what fits. The
    // earlier round no longer counts, as its commands were finished.
    for (std::size_t count = 0; count < 3 * fitting; ++count) ann.post(command);
    EXPECT_EQ(bob.send("clientupdate client_away=1"), Error::ok);
    const auto received = ann.take();
    // The commands that fitted are still answered, followed by one notice of the departure.
    EXPECT_EQ(received.size(), fitting + 1);
    EXPECT_THAT(received.back(), StartsWith("notifyclientleftview cfid=1 ctid=0 reasonid=3 "));
    EXPECT_FALSE(ann.connected);
    // The client is told, but its host may not show it: the server's own log says why it went.
    EXPECT_TRUE(log.contains(concat("Dropping client ", ann.id, ": it has more commands waiting")));
}

} // namespace
} // namespace com::zentravox::test
