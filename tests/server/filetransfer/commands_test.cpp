/*
 * Runs the file commands of a virtual server end to end: clients send text commands, the server
 * consults the host, and the file manager works on real folders and a real port. Results reach a
 * test as the direct reply, as later notifications and as events recorded by the host. The
 * manager's status events wait in a mailbox until deliver_status passes one to the server, so the
 * test decides when the server learns of it. Many uploads are announced and then get no data,
 * which keeps them open for the commands under test.
 */
#include <utime.h>

#include <filesystem>

#include "server/filetransfer/file_manager.hpp"
#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/fixture.hpp"
#include "support/tcp_peer.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::MatchesRegex;

/// A virtual server with a file manager. Channel 1 holds the file /old and the folder /sub; channel 2 has a password.
class File_Commands : public Server_Test {
protected:
    // The manager is in place and knows the server before start. An Error converts to true when
    // something went wrong, so EXPECT_FALSE stands for success here and below.
    File_Commands() {
        host.has_file_transfer = true;
        host.files = &manager;
        manager.addVirtualServer(server_id);
        plan_channel(1, 0, "channel_flag_default=1");
        plan_channel(2, 0, "channel_order=1");
        EXPECT_FALSE(start("virtualserver_log_filetransfer=1 virtualserver_filebase=" + escaped(folder / "base")));
        ann = &join("Ann");
        bob = &join("Bob");
        EXPECT_FALSE(ann->send("channeledit cid=2 channel_password=" + sent("secret")));
        // These eight bytes come back in the tests as sizes and seek positions.
        write_file(files / "old", "precious");
        // One level above the channel's folder, this file is what the climbing paths aim at.
        write_file(folder / "base/outside", "not for clients");
        fs::create_directory(files / "sub");
        forget();
    }

    static std::string escaped(const std::string& text) { return ParameterStrings::escapeString(text); }

    // The declared size of 20 exceeds the eight bytes of /old, so that a resumed upload of it has
    // 12 bytes to go.
    static std::string upload(const std::string& name, const std::string& flags = "overwrite=0 resume=0") {
        return concat("ftinitupload clientftfid=9 size=20 cid=1 cpw name=", escaped(name), " ", flags);
    }

    static std::string rename(const std::string& from, const std::string& to) {
        return concat("ftrenamefile cid=1 cpw oldname=", escaped(from), " newname=", escaped(to));
    }

    /// Sends a request for a transfer, and waits for its one notification.
    ParameterParser announcement(const std::string& command) {
        std::vector<std::string> received;
        ann->post(command);
        // The announcement need not be there when the command has been posted, so the server's
        // work is run repeatedly until something arrives.
        EXPECT_TRUE(eventually([&] { return work(), received = ann->take(), !received.empty(); }));
        return ParameterParser(received.at(0));
    }

    /// The reply's code or, after a success, that of a status notification.
    Error outcome(const std::string& command) {
        // The reply comes first, because a command such as an upload can be answered with ok and
        // still fail in a notification.
        const Error reply = ann->send(command);
        const auto notifications = ann->take();
        if (reply || notifications.empty()) return reply;
        return Error::from_code(ParameterParser(notifications[0]).getParamValueUInt("status"));
    }

    // An event must have come or be on its way, since value() throws on an empty result.
    void deliver_status() { server->onFileTransferStatus(events.next().value()); }

    // The order is needed: files builds on folder, and the manager uses events and start_error,
    // which must therefore be made before it and outlive it.
    Temp_Folder folder;
    const fs::path files = folder / "base/channel_1";
    Mailbox<serverlib::Transfer_Status_Event> events;
    Error start_error;
    serverlib::FileManager manager{
        [this](const auto& event) { events.post(event); }, {"127.0.0.1"}, 0, start_error, clock};
    Test_Client* ann = nullptr;
    Test_Client* bob = nullptr;
};

TEST_F(File_Commands, TransfersAreAnnouncedWithKeyAndPort) {
    // Resuming starts after the eight bytes already there, hence seekpos=8 in the announcement.
    const ParameterParser up = announcement(upload("/old", "overwrite=0 resume=1 proto=1"));
    const auto port = manager.listenEndpoints().port;
    EXPECT_THAT(up.getParamString(),
                MatchesRegex(concat("notifystartupload clientftfid=9 serverftfid=1 ftkey=[^ ]+ port=", port,
                                    " seekpos=8 proto=1")));
    // The data follows the key without a separator. Its 12 bytes and the eight on disk make the
    // declared 20.
    Tcp_Peer::connect_to(port).send(up.getParamValue("ftkey") + " is restored");
    deliver_status();
    // Success is reported to the host alone; the client gets no notification of it.
    EXPECT_THAT(host.events, ElementsAre(concat("onFileTransferStatus ", ann->id, " 2065")));
    EXPECT_THAT(ann->take(), IsEmpty());

    // From position 4 the client gets 16 bytes, though the size announced is the 20 of the whole
    // file.
    const ParameterParser down = announcement("ftinitdownload clientftfid=8 name=\\/old cid=1 cpw seekpos=4");
    EXPECT_THAT(down.getParamString(),
                MatchesRegex(concat("notifystartdownload clientftfid=8 serverftfid=2 ftkey=[^ ]+ port=", port,
                                    " size=20 proto=0")));
    const auto peer = Tcp_Peer::connect_to(port);
    peer.send(down.getParamValue("ftkey"));
    EXPECT_EQ(peer.receive(100), "ious is restored");
}

TEST_F(File_Commands, AFileInTheWayIsReportedWithItsSize) {
    // The command itself is answered with ok; the conflict follows as a status, with the size of
    // the existing file and not that of the upload.
    EXPECT_FALSE(ann->send(upload("/old")));
    deliver_status();
    EXPECT_THAT(ann->take(),
                ElementsAre("notifystatusfiletransfer clientftfid=9 status=2050 msg=file\\salready\\sexists size=8"));
}

TEST_F(File_Commands, NoPathLeavesItsChannelEvenIfTheHostRewritesIt) {
    const auto before = read_tree(folder.path());
    const auto try_all_commands = [&](const std::string& name) {
        // The name is tried in each of eight commands, including both ends of a rename.
        for (const std::string& command :
             {upload(name, "overwrite=1 resume=0"),
              "ftinitdownload clientftfid=9 cid=1 cpw seekpos=0 name=" + escaped(name),
              "ftgetfilelist cid=1 cpw path=" + escaped(name), "ftgetfileinfo cid=1 cpw name=" + escaped(name),
              "ftdeletefile cid=1 cpw name=" + escaped(name), "ftcreatedir cid=1 cpw dirname=" + escaped(name),
              rename(name, "/new"), rename("/old", name)}) {
            EXPECT_EQ(outcome(command), Error::invalid_file_path) << command;
        }
    };
    // Besides climbing paths, there are names that lack the leading slash, double it, use a
    // backslash or are empty.
    for (const std::string& name :
         {"/../outside"s, "/sub/../../outside"s, "/.."s, "/."s, "../outside"s, "_x"s, ""s, "/..\\outside"s, "//old"s}) {
        try_all_commands(name);
    }
    // The client's own name is valid this time, so the check has to come after the host's
    // rewriting.
    host.rewrite_path = [](server::File_Location& location) { location.name = "/../outside"; };
    try_all_commands("/old");
    EXPECT_EQ(read_tree(folder.path()), before);
}

TEST_F(File_Commands, ARefusedRequestChangesNothing) {
    // Some rows are easy to misread. A slash and 511 letters make 512 characters, which is too
    // long. An empty tcpw is a wrong password, but an absent one is a missing parameter. Deletion
    // stops at /none, so /old after it survives. Renaming a file to itself succeeds and changes
    // nothing.
    const std::pair<std::string, Error> cases[] = {
        {"ftinitupload clientftfid=9 cid=1 cpw name=\\/a overwrite=0 resume=0", Error::parameter_not_found},
        {upload("/a", "overwrite=maybe resume=0"), Error::convert_error},
        {upload("/old", "overwrite=1 resume=1"), Error::overwrite_excludes_resume},
        {upload("/" + std::string(511, 'a')), Error::invalid_parameter_size},
        {"ftinitdownload clientftfid=9 cid=2 cpw=wrong seekpos=0 name=\\/a", Error::invalid_channel_password},
        {"ftcreatedir cid=3 cpw dirname=\\/a", Error::invalid_channel_id},
        {"ftcreatedir cid=1 cpw dirname=\\/sub", Error::file_already_exists},
        {"ftgetfilelist cid=1 cpw path=\\/sub", Error::database_empty_result_set},
        {"ftgetfilelist cid=1 cpw path=\\/none", Error::file_not_found},
        {"ftgetfileinfo cid=1 cpw name=\\/old|cid=2 cpw name=\\/a", Error::invalid_channel_password},
        {"ftdeletefile cid=1 cpw name=\\/", Error::invalid_file_path},
        {"ftdeletefile cid=1 cpw name=\\/none|name=\\/old", Error::invalid_file_path},
        {rename("/none", "/old"), Error::file_input_output_error},
        {rename("/sub", "/old"), Error::file_input_output_error},
        {rename("/old", "/old"), Error::ok},
        {rename("/old", "/sub"), Error::file_already_exists},
        {rename("/", "/a") + " tcid=2 tcpw=" + sent("secret"), Error::invalid_file_path},
        {rename("/old", "/a") + " tcid=2", Error::missing_required_parameter},
        {rename("/old", "/a") + " tcid=2 tcpw", Error::invalid_channel_password},
        {"ftstop serverftfid=77 delete=1", Error::file_transfer_canceled},
        {"ftlist", Error::not_implemented},
    };
    // One snapshot covers the whole table, so the row that succeeds must leave the tree as it was
    // too.
    const auto before = read_tree(folder.path());
    for (const auto& [command, error] : cases) EXPECT_EQ(outcome(command), error) << command;
    EXPECT_EQ(read_tree(folder.path()), before);
}

TEST_F(File_Commands, AClientCannotChooseAChannelsDirectory) {
    const std::string wish = " channel_filepath=" + escaped(folder.path());
    // The replies do not matter here: whether the property is refused or ignored, the resulting
    // directories are what counts.
    ann->send("channeledit cid=1 channel_topic=t" + wish);
    ann->send("channelcreate channel_name=new channel_flag_permanent=1" + wish);
    // A channel's directory must follow from its ID, for the new channel as for the planned ones.
    for (const ChannelID channel : server->getChannelList()) {
        EXPECT_EQ(channel_property(channel, CHANNEL_FILEPATH), folder / concat("base/channel_", channel));
    }
}

TEST_F(File_Commands, ListsAndDescribesFiles) {
    const utimbuf times{.actime = 0, .modtime = 1700000000};
    // A fixed time of change lets datetime be compared exactly.
    ASSERT_EQ(utime((files / "old").c_str(), &times), 0);
    // The missing second file ends the command: the first is still reported, the third is not.
    EXPECT_EQ(ann->send("ftgetfileinfo cid=1 cpw name=\\/old|cid=1 cpw name=\\/none|cid=1 cpw name=\\/old"),
              Error::file_not_found);
    EXPECT_THAT(ann->take(), ElementsAre("notifyfileinfo cid=1 name=\\/old size=8 datetime=1700000000"));

    // No data is sent, so the file is listed with size 0, while incompletesize gives the 20 bytes
    // expected.
    announcement(upload("/sub/a b"));
    EXPECT_FALSE(ann->send("ftgetfilelist cid=1 cpw path=\\/sub"));
    EXPECT_THAT(
        ann->take(),
        ElementsAre(AllOf(StartsWith("notifyfilelist cid=1 path=\\/sub return_code=mine name=a\\sb size=0 datetime="),
                          EndsWith(" type=1 incompletesize=20")),
                    "notifyfilelistfinished cid=1 path=\\/sub"));
    EXPECT_FALSE(ann->send("ftgetfilelist cid=1 cpw path=\\/"));
    // Both entries share one notification, joined by a bar, and their order is left open. The
    // unfinished upload lies inside /sub and does not mark the folder itself.
    EXPECT_THAT(ann->take().at(0),
                AllOf(HasSubstr("name=old size=8 datetime=1700000000 type=1"), HasSubstr("name=sub size=0"),
                      HasSubstr("|"), Not(HasSubstr("incompletesize"))));
}

TEST_F(File_Commands, MovesCreatesAndDeletesAndLogsWhereTheHostAsks) {
    const Log_Capture log;
    // Nothing is logged although the server was started with virtualserver_log_filetransfer=1; the
    // host's log_action brings the record below.
    EXPECT_FALSE(ann->send("ftcreatedir cid=1 cpw dirname=\\/sub\\/deep"));
    EXPECT_THAT(log.records(), IsEmpty());

    host.rewrite_path = [](server::File_Location& location) { location.log_action = true; };
    EXPECT_FALSE(ann->send(rename("/old", "/new")));
    // The target shows as id:0 because the command names no tcid.
    EXPECT_TRUE(log.contains(concat("file renamed/moved from (id:1), '", files.string(), "/old' to (id:0), '",
                                    files.string(), "/new' by client 'Ann'")));
    EXPECT_FALSE(ann->send(rename("/new", "/moved") + " tcid=2 tcpw=" + sent("secret")));
    EXPECT_EQ(read_file(folder / "base/channel_2/moved"), "precious");
    // The folder goes, with the one inside it, before /none stops the command. An error therefore
    // does not mean that nothing was deleted.
    EXPECT_EQ(ann->send("ftdeletefile cid=1 cpw name=\\/sub|name=\\/none"), Error::invalid_file_path);
    EXPECT_THAT(read_tree(files), IsEmpty());
}

TEST_F(File_Commands, ReplacingAFileNeedsTheRightToDeleteIt) {
    write_file(files / "other", "other");
    host.answer("fileTransferDeleteFile", Error::permission_error);
    // An overwriting upload and a rename onto a file both destroy it, so each puts the deletion
    // question to the host once.
    EXPECT_EQ(ann->send(upload("/old", "overwrite=1 resume=0")), Error::permission_error);
    EXPECT_EQ(ann->send(rename("/other", "/old")), Error::permission_error);
    EXPECT_THAT(host.questions, Contains("fileTransferDeleteFile 1 /old").Times(2));
    EXPECT_THAT(ann->take(), IsEmpty());
    EXPECT_EQ(read_file(files / "old"), "precious");

    // Clearing the reactions withdraws the refusal, and the same rename goes through.
    host.reactions.clear();
    EXPECT_FALSE(ann->send(rename("/other", "/old")));
    EXPECT_EQ(read_file(files / "old"), "other");
}

TEST_F(File_Commands, StoppingDeletesAResumedFileOnlyIfTheHostAllows) {
    const auto stop_and_delete = [&](const ParameterParser& start) {
        // Stopping succeeds whether or not the file may be deleted; the refusal only decides what
        // happens to the file.
        EXPECT_FALSE(ann->send("ftstop delete=1 serverftfid=" + start.getParamValue("serverftfid")));
        deliver_status();
        EXPECT_THAT(ann->take(), ElementsAre(StartsWith("notifystatusfiletransfer clientftfid=9 status=2066 ")));
    };
    host.answer("fileTransferDeleteFile", Error::permission_error);
    // The resumed file held data before the transfer, so the host's refusal protects it. The next
    // upload creates its own file, which is deleted in spite of the refusal.
    stop_and_delete(announcement(upload("/old", "overwrite=0 resume=1")));
    EXPECT_EQ(read_file(files / "old"), "precious");
    stop_and_delete(announcement(upload("/mine")));
    EXPECT_FALSE(fs::exists(files / "mine"));

    host.reactions.clear();
    stop_and_delete(announcement(upload("/old", "overwrite=0 resume=1")));
    EXPECT_FALSE(fs::exists(files / "old"));
}

TEST_F(File_Commands, AFileUnderUploadStaysWhereItIs) {
    announcement(upload("/sub/a"));
    // The upload is approached in five ways: deleted, deleted with its folder, moved, moved with
    // its folder and overwritten.
    for (const std::string& command :
         {"ftdeletefile cid=1 cpw name=\\/sub\\/a"s, "ftdeletefile cid=1 cpw name=\\/sub\\/"s, rename("/sub/a", "/b"),
          rename("/sub", "/b"), rename("/old", "/sub/a")}) {
        EXPECT_EQ(bob->send(command), Error::file_already_in_use) << command;
    }
    // Bob does not own transfer 1, yet the reply and the status read as if he had stopped it. Only
    // the manager shows that the upload goes on.
    EXPECT_FALSE(bob->send("ftstop serverftfid=1 clientftfid=3 delete=1"));
    EXPECT_THAT(bob->take(), ElementsAre(StartsWith("notifystatusfiletransfer clientftfid=3 status=2066 ")));
    EXPECT_TRUE(manager.is_being_uploaded(files / "sub/a"));
}

TEST_F(File_Commands, TheNextHolderOfAClientIDInheritsNoTransfer) {
    // Client IDs come round only after 65535 logins, so Ann's login is made to have had Bob's ID.
    announcement(upload("/a"));
    // The copy keeps the rest of Ann's identity and takes over Bob's client ID, so a comparison by
    // ID alone would take Bob for the owner.
    serverlib::Transfer_Owner earlier_holder = manager.getTransfer(server_id, 1)->owner;
    earlier_holder.client_id = bob->id;
    const serverlib::Transfer_Request request{.owner = earlier_holder,
                                              .local_folder = files / "",
                                              .file_name = "b",
                                              .key = "key",
                                              .onStarted = [](auto&&...) {}};
    ASSERT_FALSE(manager.initUpload(request, 1, false, false));

    EXPECT_FALSE(bob->send("ftstop serverftfid=2 delete=1"));
    EXPECT_TRUE(manager.is_being_uploaded(files / "b"));
    // The answer to ftstop is dropped first, so that the checks below concern the end of the
    // transfer alone.
    forget();
    manager.stopTransfer(2, false);
    deliver_status();
    EXPECT_THAT(bob->take(), IsEmpty());
    EXPECT_THAT(host.events, IsEmpty());
}

TEST_F(File_Commands, TheEventsOfAStoppedServerReachNeitherItNorItsSuccessor) {
    announcement(upload("/a"));
    // The ID is copied now, because the clients are cleared before it is compared with the
    // successor's.
    const ClientID owner = ann->id;
    server->stop();
    // Removing the server ends its open transfer, which yields the event that is delivered twice
    // below.
    manager.removeVirtualServer(server_id);
    const auto event = events.next().value();
    forget();
    server->onFileTransferStatus(event);
    EXPECT_THAT(host.events, IsEmpty());

    host.has_file_transfer = false;
    network.clients.clear();
    ASSERT_FALSE(start());
    Test_Client& successor = join("Eve");
    // The restarted server gives out the same ID again, so the old event names a client that
    // exists. The ID alone cannot show that the event is stale.
    ASSERT_EQ(successor.id, owner);
    forget();
    server->onFileTransferStatus(event);
    EXPECT_THAT(host.events, IsEmpty());
    EXPECT_THAT(successor.take(), IsEmpty());
}

TEST_F(File_Commands, TransfersAreListedOnlyWhereThatIsAllowed) {
    // Without this answer the listing is turned down, as the end of the test shows.
    host.answer("fileTransferList", Error::ok);
    EXPECT_EQ(bob->send("ftlist"), Error::database_empty_result_set);
    announcement(upload("/sub/a"));
    announcement("ftinitdownload clientftfid=8 name=\\/old cid=1 cpw seekpos=4");
    EXPECT_FALSE(bob->send("ftlist"));
    const std::string at_rest = " status=0 current_speed=0.0000 average_speed=0.0000 runtime=0";
    // A download from position 4 counts the skipped bytes as done, and sender is 1 where the
    // server sends. The two entries may come in either order.
    EXPECT_THAT(
        bob->take(),
        ElementsAre(
            AllOf(StartsWith("notifyfiletransferlist clid=1 "), HasSubstr("|clid=1 "),
                  HasSubstr("path=\\/sub\\/ name=a size=20 sizedone=0 clientftfid=9 serverftfid=1 sender=0" + at_rest),
                  HasSubstr("path=\\/ name=old size=8 sizedone=4 clientftfid=8 serverftfid=2 sender=1" + at_rest))));

    host.reactions.clear();
    EXPECT_EQ(bob->send("ftlist"), Error::not_implemented);
    EXPECT_THAT(bob->take(), IsEmpty());
}

TEST_F(File_Commands, AClientOfAnotherTypeGetsBareParametersAndOneReplyAfterThem) {
    const auto set_type = [&](const char* type) {
        // The change is posted to the server, and work() has to run before it takes effect.
        server->post(ann->id, 0, [&](server::Server_Context& context) {
            context.tree->getClient(ann->id)->setVariableAsString(CLIENT_TYPE, type);
        });
        work();
    };
    constexpr auto ok = "error id=0 msg=ok";
    set_type("1");
    std::vector<std::string> received;
    ann->post(upload("/a") + " return_code=1");
    EXPECT_TRUE(eventually([&] { return work(), received = ann->take(), !received.empty(); }));
    // For this type the name notifystartupload is left out, and the ok is held back until the
    // announcement has been sent.
    EXPECT_THAT(received, ElementsAre(StartsWith("clientftfid=9 serverftfid=1 ftkey="), ok));

    manager.stopTransfer(1, false);
    deliver_status();
    // The upload command already had its reply, so this status comes alone.
    EXPECT_THAT(ann->take(), ElementsAre(StartsWith("clientftfid=9 status=2066 ")));

    ann->post(upload("/old") + " return_code=2");
    work();
    deliver_status();
    // An upload that cannot start is likewise closed by a single ok, which follows the status with
    // the real result.
    EXPECT_THAT(ann->take(), ElementsAre(StartsWith("clientftfid=9 status=2050 "), ok));

    EXPECT_FALSE(ann->send("ftgetfileinfo cid=1 cpw name=\\/old"));
    EXPECT_THAT(ann->take(), ElementsAre(StartsWith("cid=1 name=\\/old size=8 ")));
    set_type("0");
}

TEST_F(File_Commands, TheHostMayRemoveTheClientFromAnyCallback) {
    // An upload over an existing file passes through these four callbacks. In each round one of
    // them removes the guest while the guest's own command is being handled, so the command must
    // cope with a client that has gone.
    for (const char* callback :
         {"channelPasswordCheck", "fileTransferInitUpload", "transformFilePath", "fileTransferDeleteFile"}) {
        Test_Client& guest = join(callback);
        host.once(callback, [&] { server->kickClientFromServer(std::array{guest.id}, "", false); });
        // The reply is not looked at, since the guest may be gone before one is sent.
        guest.send(upload("/old", "overwrite=1 resume=0"));
        EXPECT_FALSE(guest.connected) << callback;
    }
    // The abandoned commands must leave no transfer behind, and the file they were to replace must
    // still be there.
    EXPECT_THAT(manager.getTransferList(server_id), IsEmpty());
    EXPECT_EQ(read_file(files / "old"), "precious");
}

} // namespace
} // namespace com::zentravox::test
