// What a connection does with the file manager and with the host's integrations.

#include <cmath>
#include <functional>
#include <utility>

#include "client/connection/integration_source.hpp"
#include "client/filetransfer/file_manager.hpp"
#include "connection_fixture.hpp"
#include "support/file_content.hpp"
#include "support/tcp_peer.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {
namespace {

// Takes the file manager's place and writes each call that matters as one line into a single
// record, so a test can compare the order of calls as well as their values. Nothing is
// transferred.
struct Recording_Files : client::File_Transfers {
    virtual ~Recording_Files() = default;

    void add_server(std::uint64_t id) override { calls.add(concat("add ", id)); }
    void remove_server(std::uint64_t id) override { calls.add(concat("remove ", id)); }
    void connection_ended(std::uint64_t id) override { calls.add(concat("ended ", id)); }

    clientlib::Stop_Info start_upload(std::uint64_t, const client::Transfer_Start& start,
                                      std::uint64_t offset) override {
        return started("up", start, offset);
    }
    clientlib::Stop_Info start_download(std::uint64_t, const client::Transfer_Start& start,
                                        std::uint64_t size) override {
        return started("down", start, size);
    }
    Error cancel(std::uint64_t, std::uint16_t, bool, Error) override { return Error::ok; }
    void take_stored_size(std::uint64_t, std::uint16_t id, std::uint64_t size) override {
        calls.add(concat("stored ", id, " ", size));
    }
    Error set_remote_size_and_cancel(std::uint64_t, std::uint16_t id, std::uint64_t size, Error status) override {
        // The server's status code is recorded last, and the call then reports an unknown
        // transfer, which must not turn into an event for the host.
        calls.add(concat("end ", id, ' ', size, ' ', status.code()));
        return Error::invalid_file_transfer_id;
    }
    Error get_server_bandwidth_info(std::uint64_t, Clock::time_point, client::Transfer_Traffic& traffic) override {
        // A rate with a half and one that is not a number let a test see how each becomes an
        // integer.
        traffic = {.send_rate = 1.5, .receive_rate = NAN, .bytes_sent = 30, .bytes_received = 40};
        return Error::ok;
    }

    clientlib::Stop_Info started(const char* direction, const client::Transfer_Start& start, std::uint64_t amount) {
        calls.add(concat(direction, ' ', start.client_transfer_id, ' ', start.server_transfer_id, ' ', start.key, ' ',
                         start.address, ' ', start.port, ' ', amount, start.old_protocol ? " old" : ""));
        return answer;
    }

    Record<std::string> calls;
    // What both start calls return. With this default the handler sends no command; a test that
    // wants the transfer stopped assigns another answer first.
    clientlib::Stop_Info answer{Error::invalid_file_transfer_id};
};

// Takes the host's place for integrations, but keeps the replies instead of calling them, so a
// test can answer late, more than once, or after the handler is gone.
struct Patient_Host : client::Integration_Source {
    virtual ~Patient_Host() = default;

    void get_serialized_user_integration_types(Types_Reply reply) override { types_replies.push_back(reply); }
    bool trigger_request_user_subscription_info(const std::string& request, Subscription_Reply reply) override {
        requests.push_back(request);
        // Only the newest reply is kept, while the requests themselves are all recorded.
        subscription_reply = reply;
        return true;
    }

    std::vector<Types_Reply> types_replies;
    Lines requests;
    Subscription_Reply subscription_reply;
};

struct Services : Recording_Files, Patient_Host, Connection_Fixture {
    Services() : Connection_Fixture(this, this) {}
};

TEST_F(Services, TransfersGoToTheFirstAddressOrToTheServersOwn) {
    establish();
    const std::string transfer = " clientftfid=1 serverftfid=2 ftkey=K port=30033";
    // Of several addresses the first is used. With proto=1 the start is not marked old; in the
    // next case, without proto, it is.
    tell("notifystartupload" + transfer + " seekpos=5 proto=1 ip=192.0.2.5,192.0.2.6");
    // The wildcard address names no host, so an old start goes to the server's own address,
    // 127.0.0.1.
    tell("notifystartupload" + transfer + " seekpos=0 ip=::");
    tell("notifystartdownload" + transfer + " size=9 proto=0 ip=0.0.0.0,::");
    // With proto=1 the same wildcard is handed on as it came.
    tell("notifystartdownload" + transfer + " size=9 proto=1 ip=::");
    EXPECT_THAT(tell("notifystatusfiletransfer clientftfid=1 status=2051 msg=gone size=7"), IsEmpty());
    EXPECT_THAT(commands(), IsEmpty());

    // An answer of canceled makes the handler tell the server to stop the transfer, with the 2,
    // the deletion and the return code "halt" taken from this answer.
    answer = {Error::file_transfer_canceled, 2, true, true, "halt"};
    tell("notifystartdownload" + transfer + " size=9");
    EXPECT_THAT(commands(), ElementsAre("ftstop serverftfid=2 clientftfid=1 delete=1 return_code=halt"));

    // Destroying the handler is what produces the closing "remove 5", so it has to happen before
    // the calls are taken.
    handler.reset();
    EXPECT_THAT(calls.take(), ElementsAre("add 5", "up 1 2 K 192.0.2.5 30033 5", "up 1 2 K 127.0.0.1 30033 0 old",
                                          "down 1 2 K 127.0.0.1 30033 9 old", "down 1 2 K :: 30033 9", "end 1 7 2051",
                                          "down 1 2 K 127.0.0.1 30033 9 old", "remove 5"));
}

/// The library's file manager, as the handler's, with a file-transfer port that is the test's.
struct Library_Files {
    const std::string key = std::string(32, 'k');
    const Tcp_Peer listener = Tcp_Peer::listening();
    Temp_Folder folder;
    Manual_Clock hands; ///< Nothing times out unless the test moves them.
    Mailbox<Error> endings;
    // Declared last so that it is destroyed first, while the clock and the mailbox that its
    // callback uses still exist. Only the final status of a transfer is kept.
    clientlib::FileManager files{[this](std::uint16_t, Error status, auto...) { endings.post(status); }, hands};
};

// As Library_Files is the first base, the manager exists before the fixture gets its address and
// outlives the handler.
struct Uploads : Library_Files, Connection_Fixture {
    Uploads() : Connection_Fixture(&files) {}

    /// Has the server take an upload of this content from its start.
    Tcp_Peer start(const std::string& content) {
        write_file(folder / "file", content);
        Mailbox<bool> opened;
        // Error converts to true on failure, so EXPECT_FALSE expects success. The upload's id is
        // written to the member, which the server's line below needs.
        EXPECT_FALSE(files.create_upload({folder / "", "file", "/"}, handler_id, id,
                                         [&](const auto&, const auto&) { opened.post(true); }));
        // The server's start is told only once the manager has asked for the upload to be opened.
        EXPECT_TRUE(opened.next());
        tell(concat("notifystartupload clientftfid=", id, " serverftfid=2 ftkey=", key, " port=", listener.port(),
                    " ip=127.0.0.1 seekpos=0 proto=1"));
        Tcp_Peer peer = listener.accept();
        // The manager sends the key before the content, so it has to be read off here or a test
        // would find it in front of the file.
        EXPECT_EQ(peer.receive(key.size()), key);
        return peer;
    }

    std::uint64_t sent_so_far() const {
        Error error;
        return files.get_mutable_file_info(id, error).transferred;
    }

    std::uint16_t id = 0; ///< The upload that `start` began last.
};

TEST_F(Uploads, AnUploadThatTheServerHoldsButDoesNotCloseIsInterruptedAMinuteAfterTheConnectionEnds) {
    // Lost, kicked, and given up over a command that cannot be read.
    const std::function<void()> enders[] = {
        [this] { lose_connection(); },
        [this] { tell("notifyclientleftview cfid=1 ctid=0 reasonmsg=m clid=7 reasonid=5" + by_bob); },
        [this] { tell("notifyclientpoke" + by_bob); },
    };
    // Each way of ending gets a new connection and a new upload, since the one before has used up
    // both.
    for (const auto& end : enders) {
        establish();
        const Tcp_Peer peer = start("abc");
        EXPECT_EQ(peer.receive(4), "abc"); // And the end of it.
        peer.acknowledge_now();
        end();
        EXPECT_EQ(handler->getConnectStatus(), STATUS_DISCONNECTED);
        // Time passes only through this manual clock, 100 ms with each try, so a minute takes 600
        // tries but hardly any real waiting. The comma moves the clock before the mailbox is
        // looked at.
        ASSERT_TRUE(eventually([&] { return hands.advance(100ms), !endings.empty(); }));
        EXPECT_EQ(endings.next(), Error::file_transfer_interrupted);
    }
}

TEST_F(Uploads, AnUploadThatIsStillSendingWhenTheConnectionEndsGoesOnAndCompletesWhenTheServerClosesHavingItAll) {
    // Set on the listener before the upload connects, because an accepted socket takes its buffer
    // size from there. 100000 bytes then cannot all leave while nobody reads.
    listener.set_receive_buffer(2048);
    const std::string content = file_content(100000);
    establish();
    Tcp_Peer peer = start(content);
    // Waits for the first content to arrive, so that the connection really ends in the middle of
    // sending.
    ASSERT_TRUE(eventually([&] { return !peer.is_quiet(); }));
    tell("notifyclientleftview cfid=1 ctid=0 reasonmsg=m clid=7 reasonid=5" + by_bob);
    // The server has read none of it, and its small window and the short send queue hold back the rest.
    EXPECT_LT(sent_so_far(), content.size());
    // Asking for one byte more than the content makes the read go on to the end of the stream and
    // would reveal a surplus byte.
    EXPECT_EQ(peer.receive(content.size() + 1), content);
    peer.close();
    EXPECT_EQ(endings.next(), Error::file_transfer_complete);
}

/// A question goes out behind a request that the server refuses. What file information comes between the two replies
/// answers the question, and every other reaches the host at once: a host's request that succeeds without a return
/// code hears no reply.
TEST_F(Services, TheAnswerToAnUploadsQuestionGoesToTheFileManagerAndEveryOtherToTheHost) {
    establish();
    // Drops the line from adding the server, so that later comparisons see only what the questions
    // cause.
    calls.take();
    const auto ask = [&](std::uint16_t transfer, ChannelID channel) {
        // Each question is sent as two commands: one for channel 0 with no name, which the server
        // refuses, and then the real one. The refusal marks the point from which file information
        // belongs to the question.
        EXPECT_EQ(handler->ask_stored_size({transfer, handler->connection_attempt(), channel, "hash", "/f"}),
                  Error::ok);
        EXPECT_THAT(commands(),
                    ElementsAre("ftgetfileinfo cid=0 cpw name return_code=__65535_",
                                concat("ftgetfileinfo cid=", channel, R"( cpw=hash name=\/f)", " return_code=__0_")));
    };
    const std::string opened = "error id=768 msg=no return_code=__65535_";
    const std::string answered = "error id=0 msg=ok return_code=__0_";
    const std::string refused = "error id=2051 msg=no return_code=__0_";
    const std::string whole = R"(notifyfileinfo cid=1 name=\/f size=7 datetime=8)";

    ask(4, 1);
    // The first command has not been answered yet, so even information on the very file asked
    // about goes to the host.
    EXPECT_THAT(tell(R"(notifyfileinfo cid=1 name=\/f size=1 datetime=2|cid=1 name=\/g size=3 datetime=4)"),
                ElementsAre("FileInfo 1 '/f' 1 2", "FileInfo 1 '/g' 3 4"));
    EXPECT_THAT(tell(whole), ElementsAre("FileInfo 1 '/f' 7 8"));
    // A reply with a host's own code goes to the host and does not open the question.
    EXPECT_THAT(tell("error id=0 msg=ok return_code=mine"), ElementsAre("ServerError 'ok' 0 'mine' null"));
    EXPECT_THAT(tell(opened), IsEmpty());
    // Its server's host has put the file elsewhere.
    EXPECT_THAT(tell(R"(notifyfileinfo cid=1 name=\/store\/9 size=7 datetime=8)"), IsEmpty());
    EXPECT_THAT(tell(answered), IsEmpty());
    // Transfer 4 gets size 7, although the name in the answer differed from the one asked for.
    EXPECT_THAT(calls.take(), ElementsAre("stored 4 7"));

    // Refused, answered about another channel's file, answered twice, and replied to out of turn.
    for (const ChannelID channel : {1, 2, 1, 1}) ask(4, channel);
    EXPECT_THAT(tell(whole), ElementsAre("FileInfo 1 '/f' 7 8"));
    // The first question is opened and refused, and the second, about channel 2, is opened.
    for (const std::string& reply : {opened, refused, opened}) EXPECT_THAT(tell(reply), IsEmpty());
    // Information on channel 1 is no answer to a question about channel 2, but it is withheld from
    // the host all the same.
    EXPECT_THAT(tell(whole), IsEmpty());
    EXPECT_THAT(tell(answered), IsEmpty());
    EXPECT_THAT(tell(opened), IsEmpty());
    // Two entries for one question leave it unclear which is meant, so no size is passed on. That
    // also shows that the size is held until the closing reply.
    EXPECT_THAT(tell(whole + "|" + whole.substr(std::string("notifyfileinfo ").size())), IsEmpty());
    EXPECT_THAT(tell(answered), IsEmpty());
    // This closing reply comes before the fourth question was opened and ends that question. The
    // opening reply that follows then opens nothing, and the information after it goes to the
    // host.
    EXPECT_THAT(tell(answered), IsEmpty());
    EXPECT_THAT(tell(whole), ElementsAre("FileInfo 1 '/f' 7 8"));
    EXPECT_THAT(tell(opened), IsEmpty());
    EXPECT_THAT(tell(whole), ElementsAre("FileInfo 1 '/f' 7 8"));
    EXPECT_THAT(calls.take(), IsEmpty());

    // What was asked on an ended connection has no answer on the next.
    ask(4, 1);
    tell(opened);
    lose_connection();
    establish();
    EXPECT_THAT(tell(whole), ElementsAre("FileInfo 1 '/f' 7 8"));
    EXPECT_THAT(tell(answered), IsEmpty());
    EXPECT_THAT(calls.take(), ElementsAre(concat("ended ", handler_id)));
}

TEST_F(Services, TransferFiguresAreRoundedAndAnUnknownRateIsZero) {
    establish();
    std::vector<std::uint64_t> figures;
    // Reads four neighbouring variables, each into a new element that emplace_back returns by
    // reference. A rate of 1.5 rounds up to 2 and one that is not a number gives 0. Received bytes
    // (40) come before sent ones (30).
    for (std::size_t index = CONNECTION_FILETRANSFER_BANDWIDTH_SENT; figures.size() < 4; ++index) {
        EXPECT_EQ(handler->getConnectionVariableAsUInt64(0, index, figures.emplace_back()), Error::ok);
    }
    EXPECT_THAT(figures, ElementsAre(2, 0, 40, 30));
}

TEST_F(Services, AnAccountOfTheOwnClientHasTheHostAskedForItsIntegrations) {
    establish();
    // Neither another client's account nor an empty one for the own client makes the handler ask;
    // only the third line does.
    tell("notifyclientupdated clid=8 client_myzentravox_id=other");
    tell("notifyclientupdated clid=7 client_myzentravox_id");
    tell("notifyclientupdated clid=7 client_myzentravox_id=mine");
    ASSERT_EQ(types_replies.size(), 1U);
    // An empty reply sends nothing and does not use up the callback, which can be called again.
    types_replies[0]("");
    types_replies[0]("a b");
    EXPECT_THAT(commands(), ElementsAre(R"(newintegrationrequestdata client_integration=a\sb)"));

    handler.reset();
    // The host may hold its reply longer than the handler lives, so a late call must have no
    // effect.
    types_replies[0]("too late");
    EXPECT_THAT(commands(), IsEmpty());
}

TEST_F(Services, ASubscriptionIsAskedForAgainUnlessTheApplicationWentIntoTheBackground) {
    EXPECT_TRUE(handler->request_user_subscription_info("news"));
    // The request was accepted without a connection, but its reply has nowhere to go and is only
    // logged.
    subscription_reply("early", 1);
    EXPECT_TRUE(log.contains("wrong connection status for integration subscription reply"));

    establish();
    // An empty reply sends no update, yet the handler asks again, which is the second "news" once
    // the queued work has run.
    subscription_reply("", 1);
    runtime.io.run();
    EXPECT_THAT(requests, ElementsAre("news", "news"));

    subscription_reply("paid", 3600);
    EXPECT_THAT(commands(), ElementsAre("clientupdate client_active_integrations_info=paid return_code=__1_"));
    // Going into the background drops the waiting repetition, and coming back does not restore it,
    // so the count stays at 2.
    runtime.background_actions.stop_all();
    runtime.background_actions.resume_all();
    // A run that ended for want of work returns at once until restart is called. Without it the
    // check below would pass without any handler having had a chance to run.
    runtime.io.restart();
    runtime.io.run();
    EXPECT_EQ(requests.size(), 2U);
}

} // namespace
} // namespace com::zentravox::test
