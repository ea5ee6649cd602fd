#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "manager_fixture.hpp"
#include "support/file_content.hpp"

namespace com::zentravox::serverlib {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;
using test::Tcp_Peer;

TEST_F(Server_Transfers, AnUploadThatIsCutOffIsKeptAndResumed) {
    const std::string content = test::file_content(50000);
    connect(upload("a", content.size()).key + content.substr(0, 20000));
    EXPECT_THAT(ending(), FieldsAre(Transfer_Owner{1, 5}, 1, 4096, Error::lost_file_transfer_connection, false, 20000,
                                    20000, false));

    const Started resumed = upload("a", content.size(), Mode::resume);
    EXPECT_EQ(resumed.info.offset, 20000u);
    const Tcp_Peer peer = connect(resumed.key + content.substr(20000));
    peer.end_sending();
    EXPECT_EQ(peer.await_end(), End::closed);
    EXPECT_THAT(ending(), FieldsAre(_, 2, _, Error::file_transfer_complete, false, 50000, 50000, false));
    EXPECT_EQ(test::read_file(folder / "a"), content);
}

TEST_F(Server_Transfers, ADownloadIsSentFromItsPositionAndCounted) {
    const std::string content = test::file_content(50000);
    test::write_file(folder / "a", content);
    EXPECT_EQ(connect(download("a", 100).key).receive(content.size()), content.substr(100));
    EXPECT_THAT(ending(), FieldsAre(_, _, _, Error::file_transfer_complete, true, 50000, 50000, false));

    Error error;
    EXPECT_THAT(manager.getInstanceBandwidthInfo(clock.now()).total, FieldsAre(49900, 0));
    EXPECT_THAT(manager.getVirtualServerBandwidthInfo(1, clock.now(), error).total, FieldsAre(49900, 0));
    EXPECT_THAT(manager.getClientBandwidthInfo(1, 5, clock.now(), error).total, FieldsAre(0, 0));
}

TEST_F(Server_Transfers, ExtraBytesAreNotWrittenAndFailTheUpload) {
    const Tcp_Peer peer = connect(upload("a", 3).key + "abcd");
    EXPECT_EQ(peer.await_end(), End::reset);
    EXPECT_EQ(ending().status, Error::file_input_output_error);
    EXPECT_EQ(test::read_file(folder / "a"), "abc");
}

TEST_F(Server_Transfers, TheUploaderLearnsThatTheLastWriteFailed) {
    const Started transfer = upload("a", 2000);
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit tight{1000, usual.rlim_max};
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

    const Tcp_Peer peer = connect(transfer.key + test::file_content(2000));
    peer.end_sending();
    const End end = peer.await_end();
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(end, End::reset);
    EXPECT_EQ(ending().status, Error::file_exceeds_file_systems_maximum_file_size);
    EXPECT_EQ(std::filesystem::file_size(folder / "a"), 1000u);
}

TEST_F(Server_Transfers, ATransferThatDoesNotFitItsFileIsNeverAnnounced) {
    test::write_file(folder / "a", "there");
    ask_upload("a", 9);
    EXPECT_THAT(ending(), FieldsAre(_, _, _, Error::file_already_exists, false, 5, 0, true));
    ask_upload("a", 4, Mode::resume);
    EXPECT_THAT(ending(), FieldsAre(_, _, _, Error::invalid_file_size, false, 5, 5, true));
    manager.initDownload(request("a"), 6);
    EXPECT_EQ(ending().status, Error::invalid_file_size);
    manager.initDownload(request("b"), 0);
    EXPECT_EQ(ending().status, Error::invalid_file_path);
    manager.initDownload(request(""), 0);
    EXPECT_EQ(ending().status, Error::invalid_file_name);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(test::read_file(folder / "a"), "there");

    upload("a", 9, Mode::overwrite);
    EXPECT_EQ(fs::file_size(folder / "a"), 0u);
}

TEST_F(Server_Transfers, ADownloadFollowsTheUploadOfItsFile) {
    const std::string content = test::file_content(40000);
    const Tcp_Peer uploader = connect(upload("a", content.size()).key + content.substr(0, 20000));
    const Started following = download("a");
    EXPECT_EQ(following.info.file_size, content.size());

    const Tcp_Peer downloader = connect(following.key);
    EXPECT_EQ(downloader.receive(16384), content.substr(0, 16384));
    EXPECT_TRUE(downloader.is_quiet());
    uploader.send(content.substr(20000));
    EXPECT_EQ(downloader.receive(content.size()), content.substr(16384));
}

TEST_F(Server_Transfers, ADownloadDoesNotTakeTheSizeOfARefusedUpload) {
    test::write_file(folder / "a", "there");
    ask_upload("a", 9);
    EXPECT_EQ(connect(download("a").key).receive(9), "there");
}

TEST_F(Server_Transfers, KnowsWhatIsBeingUploaded) {
    fs::create_directory(folder / "sub");
    const Started transfer = upload("sub/a", 77);
    EXPECT_EQ(ask_upload("sub/a", 1, Mode::overwrite), Error::file_already_in_use);
    EXPECT_THAT(manager.collectRunningUploads(1, folder / "sub/"), ElementsAre(Pair("a", 77)));
    EXPECT_THAT(manager.collectRunningUploads(2, folder / "sub/"), IsEmpty());
    for (const char* path : {"sub/a", "sub", "sub/", "./sub//a"})
        EXPECT_TRUE(manager.is_being_uploaded(folder / path)) << path;
    for (const char* path : {"su", "sub/ab", "sub/a/b"}) EXPECT_FALSE(manager.is_being_uploaded(folder / path)) << path;
    EXPECT_THAT(manager.getTransferList(1), SizeIs(1));
    EXPECT_FALSE(manager.getTransfer(2, transfer.id));

    manager.stopTransfer(transfer.id, false);
    EXPECT_FALSE(manager.is_being_uploaded(folder / "sub"));
    EXPECT_THAT(manager.getTransferList(1), IsEmpty());
    EXPECT_FALSE(ask_upload("sub/a", 1, Mode::overwrite));
}

TEST_F(Server_Transfers, StoppingDeletesOnlyAnUnfinishedUpload) {
    test::write_file(folder / "served", "abc");
    EXPECT_FALSE(manager.stopTransfer(download("served").id, true));
    EXPECT_EQ(ending().status, Error::file_transfer_canceled);
    EXPECT_FALSE(manager.stopTransfer(upload("partial", 9).id, true));
    EXPECT_EQ(ending().status, Error::file_transfer_canceled);

    const Started whole = upload("whole", 3);
    connect(whole.key + "abc");
    EXPECT_EQ(ending().status, Error::file_transfer_complete);
    EXPECT_FALSE(manager.stopTransfer(whole.id, true));
    EXPECT_EQ(manager.stopTransfer(99, true), Error::invalid_file_transfer_id);
    EXPECT_TRUE(fs::exists(folder / "served") && !fs::exists(folder / "partial") && fs::exists(folder / "whole"));
}

TEST_F(Server_Transfers, AStalledUploadIsLostAndItsIDReusedAfterTheLinger) {
    const Started transfer = upload("a", 9);
    const Tcp_Peer peer = connect(transfer.key + "abc");
    await_bytes(transfer, 3);
    clock.advance(30001ms);
    EXPECT_EQ(ending().status, Error::lost_file_transfer_connection);
    EXPECT_TRUE(manager.getTransfer(1, transfer.id));

    clock.advance(30001ms);
    EXPECT_TRUE(test::eventually([&] { return !manager.getTransfer(1, transfer.id); }));
    EXPECT_EQ(upload("b", 1).id, transfer.id);
}

TEST_F(Server_Transfers, RemovingAVirtualServerInterruptsItsTransfers) {
    manager.addVirtualServer(2);
    EXPECT_FALSE(manager.initUpload(request("other", {2, 5}), 9, false, false));
    starts.next();
    const Started transfer = upload("a", 9);
    const Tcp_Peer peer = connect(transfer.key + "abc");
    await_bytes(transfer, 3);

    manager.removeVirtualServer(1);
    EXPECT_THAT(ending(),
                FieldsAre(Transfer_Owner{1, 5}, transfer.id, _, Error::file_transfer_interrupted, _, 3, _, _));
    EXPECT_THAT(manager.getTransferList(2), SizeIs(1));
    EXPECT_EQ(ask_upload("b", 1), Error::invalid_server_connection_handler_id);
    EXPECT_EQ(manager.initUpload(request("b"), 1, true, true), Error::overwrite_excludes_resume);
    EXPECT_EQ(manager.setVirtualServerBandwidthLimits(1, {}), Error::invalid_server_connection_handler_id);
}

TEST_F(Server_Transfers, LimitsTheTransfersOfAClientOfAServerAndOfAll) {
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    if (descriptors.rlim_max < 2200 || setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        GTEST_SKIP() << "too few descriptors";

    test::write_file(folder / "a", "abc");
    const auto admitted = [this](std::uint64_t server, std::uint16_t clients) {
        manager.addVirtualServer(server);
        int count = 0;
        for (std::uint16_t client = 1; client <= clients; ++client) {
            for (int tries = 0; tries < 11; ++tries) count += !manager.initDownload(request("a", {server, client}), 0);
        }
        return count;
    };
    EXPECT_EQ(admitted(1, 1), 10);
    EXPECT_EQ(admitted(2, 80), 768);
    EXPECT_EQ(admitted(3, 80), 768);
    EXPECT_EQ(admitted(4, 80), 2048 - 10 - 2 * 768);

    const Transfer_Request refused = request("a");
    EXPECT_EQ(manager.initDownload(refused, 0), Error::file_transfer_limit_reached);
    EXPECT_EQ(connect(refused.key).await_end(), End::reset);
    manager.stopTransfer(1, false);
    EXPECT_FALSE(manager.initDownload(refused, 0));
    EXPECT_EQ(manager.initDownload(refused, 0), Error::invalid_file_transfer_id) << "its key is taken";
}

} // namespace
} // namespace com::zentravox::serverlib
