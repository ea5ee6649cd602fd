/*
 * Drives a FileManager from both ends: as the program that creates, starts and stops transfers,
 * and as the server, a socket of the test that accepts the connection, checks the key and moves
 * the bytes. A transfer passes through creation, a post to `opened` once its file is open, a start
 * with the server's go-ahead, and a post to `statuses` when it ends. The helpers follow that order
 * and share `id`, which the creating helpers set anew. Time stands still until a test advances the
 * clock, which lets limits be checked to the millisecond.
 */
#include "client/filetransfer/file_manager.hpp"

#include <filesystem>
#include <functional>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_content.hpp"
#include "support/manual_clock.hpp"
#include "support/tcp_peer.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::clientlib {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;
using commonlib::File_Transfer_Mutable_Info;
using test::Tcp_Peer;

constexpr std::uint64_t handler = 1;
constexpr std::uint64_t other_handler = 2;
constexpr std::uint16_t server_side_id = 7;

enum class Mode { create, overwrite, resume };

/// A file manager whose server is the test, and whose time stands still.
class Client_Transfers : public Test {
protected:
    // The tests match this by position with FieldsAre, so the order of the fields matters.
    struct Status {
        std::uint16_t id;
        Error status;
        std::uint64_t remote_size;
        std::uint64_t handler;
    };

    Client_Transfers() {
        manager.add_server(handler);
        manager.add_server(other_handler);
    }

    // Path "/" and name "file" reach the server as "/file" when the manager asks about a stored
    // upload.
    Transfer_Names names() const { return {folder / "", "file", "/"}; }

    // The callback runs on a thread of the manager, so it posts to a mailbox on which the test can
    // wait.
    commonlib::Transfer_Ready note_opening() {
        return [this](const auto&, const File_Transfer_Mutable_Info& info) { opened.post(info); };
    }

    // Success here means that the transfer was accepted, not that its file could be opened; a
    // failure to open comes later through `statuses`. The call overwrites `id`, so helpers used
    // afterwards mean this transfer.
    void begin_upload(const Remote_Place& place = {}) {
        EXPECT_FALSE(manager.create_upload(names(), handler, id, note_opening(), place));
    }

    /// Into `questions`, which the test answers.
    void ask_about_stored_files() {
        manager.ask_servers_through([this](std::uint64_t owner, const client::Size_Question& question) {
            questions.post({owner, question});
        });
    }

    void begin_download(Mode mode) {
        EXPECT_FALSE(manager.create_download(names(), handler, mode == Mode::overwrite, mode == Mode::resume, id,
                                             note_opening()));
    }

    // Writes the file first, because the manager opens it on its own thread soon after the
    // creation, and then waits for the opening. A start that comes before that is ignored.
    void open_upload(const std::string& content, const Remote_Place& place = {}) {
        test::write_file(path, content);
        begin_upload(place);
        EXPECT_EQ(opened.next().value().local_size, content.size());
    }

    /// Answers the position from which it asks for the file.
    std::uint64_t open_download(Mode mode = Mode::create) {
        begin_download(mode);
        return opened.next().value().local_size;
    }

    // Reads `id` at the time of the call, so it has to follow the creation of the transfer it is
    // meant for.
    client::Transfer_Start go_ahead() const { return {id, server_side_id, key, "127.0.0.1", server.port(), false}; }

    // The client sends the 32 bytes of the key ahead of any content. They are consumed here, so
    // the next receive on the peer begins with the first byte of the file.
    Tcp_Peer admit(const Stop_Info& started) {
        EXPECT_FALSE(started.error);
        Tcp_Peer peer = server.accept();
        EXPECT_EQ(peer.receive(key.size()), key);
        return peer;
    }

    Tcp_Peer serve_upload(std::uint64_t offset = 0) { return admit(manager.start_upload(handler, go_ahead(), offset)); }

    /// When the upload asks again, five seconds on, the server says how much of it it has stored.
    void answer_next_question(std::uint64_t stored) {
        // Five seconds have to pass before the manager asks again. Taking the question out of the
        // mailbox keeps it from being mistaken for a later one.
        let_pass(5s);
        const auto question = questions.next();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->second.transfer_id, id);
        manager.take_stored_size(handler, id, stored);
    }

    /// By a server whose system has taken every byte and acknowledged it, and which does not close.
    Tcp_Peer serve_whole_upload(const std::string& content, const Remote_Place& place = {}) {
        open_upload(content, place);
        Tcp_Peer peer = serve_upload();
        // Asking for one byte more than the file holds would reveal a surplus byte.
        EXPECT_EQ(peer.receive(content.size() + 1), content);
        peer.acknowledge_now();
        // One whole tick lets the manager notice that nothing is left unsent or unacknowledged;
        // the wait for the close is timed from there.
        let_pass(0s);
        return peer;
    }

    /// Into a receive buffer so small that the rest waits in the client's socket while the test does not read.
    Tcp_Peer serve_upload_slowly(const std::string& content) {
        // Has to be set on the listening socket before the client connects, since an accepted
        // connection takes its buffer size from it.
        server.set_receive_buffer(2048);
        open_upload(content);
        return serve_upload();
    }
    Tcp_Peer serve_download(std::uint64_t size) { return admit(manager.start_download(handler, go_ahead(), size)); }

    File_Transfer_Mutable_Info progress() const {
        Error ignored;
        return manager.get_mutable_file_info(id, ignored);
    }

    void await_bytes(std::uint64_t count) const {
        ASSERT_TRUE(test::eventually([&] { return progress().transferred >= count; }));
    }

    // Waits for the next status of any transfer, so a status that a test leaves unread would be
    // taken for the following one.
    Error ending() { return statuses.next().value().status; }

    /// Lets time pass in steps until the transfer ends.
    Error ending_in_time(Clock::duration step) {
        // The comma expression moves the clock on at each poll before it looks for a status. The
        // moment of the end is therefore not exact, and tests of a precise limit use let_pass and
        // a last millisecond instead.
        EXPECT_TRUE(test::eventually([&] { return clock.advance(step), !statuses.empty(); }));
        return ending();
    }

    /// Returns after a whole tick.
    void let_pass(Clock::duration time) {
        clock.advance(time);
        // Counted after the clock has moved. The first reading that follows may belong to a tick
        // already under way, so two are needed before a complete tick has surely seen the new
        // time.
        const auto before = clock.readings.load();
        ASSERT_TRUE(test::eventually([&] { return clock.readings >= before + 2; }));
    }

    /// The manager reads it once a tick while no data moves.
    struct Watched_Clock final : Clock {
        time_point now() const override { return ++readings, hands.now(); }
        std::chrono::system_clock::time_point calendar_now() const override { return hands.calendar_now(); }
        void advance(duration step) { hands.advance(step); }

        test::Manual_Clock hands;
        // Atomic because the manager's thread counts while the test reads, and mutable because
        // now() is const.
        mutable std::atomic<unsigned> readings = 0;
    };

    const std::string key = std::string(32, 'k');
    test::Temp_Folder folder;
    // Built from `folder`, so it has to be declared after it.
    const fs::path path = folder / "file";
    const Tcp_Peer server = Tcp_Peer::listening();
    Watched_Clock clock;
    test::Mailbox<File_Transfer_Mutable_Info> opened;
    test::Mailbox<Status> statuses;
    test::Mailbox<std::pair<std::uint64_t, client::Size_Question>> questions;
    std::uint16_t id = 0;
    // Declared last so that it is destroyed first: until it has gone, its threads may still read
    // the clock and post to the mailboxes above.
    FileManager manager{
        [this](std::uint16_t ended, Error status, const char*, std::uint64_t size, std::uint64_t owner) {
            statuses.post({ended, status, size, owner});
        },
        clock};
};

TEST_F(Client_Transfers, UploadsFromTheOffsetAndWaitsForTheServerToClose) {
    const std::string content = test::file_content(40000);
    open_upload(content);
    Tcp_Peer peer = serve_upload(1000);
    EXPECT_EQ(peer.receive(content.size()), content.substr(1000));
    // The server has all the bytes, but the upload is not complete before the server closes.
    EXPECT_TRUE(statuses.empty());
    peer.close();
    // A new manager hands out 4096 first and counts down from there. The size is that of the whole
    // file, although the upload began at byte 1000.
    EXPECT_THAT(statuses.next(), Optional(FieldsAre(4096, Error::file_transfer_complete, 40000, handler)));

    client::Transfer_Traffic traffic;
    EXPECT_FALSE(manager.get_server_bandwidth_info(handler, clock.now(), traffic));
    // Of 40000 bytes, those after the offset of 1000 were sent, which makes 39000; the 32 bytes of
    // the key are not counted.
    EXPECT_THAT(traffic, FieldsAre(_, _, 39000, 0));
}

TEST_F(Client_Transfers, AnUploadWaitsForTheServerToCloseAndEndsWithWhatEndsTheWait) {
    // Each row holds what ends the wait and the status it must lead to. All rows run on the same
    // manager, so the one that removes the handler has to stay last: no upload could be created
    // for it afterwards.
    const std::pair<std::function<void(Tcp_Peer&)>, Error> enders[] = {
        {[](Tcp_Peer& peer) { peer.close(); }, Error::file_transfer_complete},
        {[](Tcp_Peer& peer) { peer.reset(); }, Error::lost_file_transfer_connection},
        {[this](Tcp_Peer&) { manager.set_remote_size_and_cancel(handler, id, 1, Error::file_input_output_error); },
         Error::file_input_output_error},
        {[this](Tcp_Peer&) { manager.halt_transfer(id, false, nullptr), clock.advance(1s); },
         Error::file_transfer_canceled},
        {[this](Tcp_Peer&) {
             // The loss of the connection to the server does not end the upload at once. It still
             // waits after a tick and is interrupted when its time has run out.
             manager.connection_ended(other_handler), manager.connection_ended(handler);
             let_pass(0s);
             EXPECT_TRUE(statuses.empty());
             clock.advance(60s);
         },
         Error::file_transfer_interrupted},
        {[this](Tcp_Peer&) { manager.remove_server(handler); }, Error::file_transfer_interrupted},
    };
    for (const auto& [end, status] : enders) {
        open_upload("abc");
        Tcp_Peer peer = serve_upload();
        EXPECT_EQ(peer.receive(4), "abc");
        let_pass(1s);
        // Makes 59 seconds with the line before, one short of the limit, so that what ends the
        // upload is the action of the row and not the clock.
        let_pass(58s);
        EXPECT_TRUE(statuses.empty());
        end(peer);
        EXPECT_EQ(ending(), status);
    }
}

TEST_F(Client_Transfers, AnUploadWhoseCloseNeverComesIsLostAMinuteAfterTheServerTookItsLastByte) {
    const Tcp_Peer peer = serve_whole_upload("abc");
    // Exactly 60 seconds are still within the limit; the next millisecond exceeds it.
    let_pass(60s);
    EXPECT_TRUE(statuses.empty());
    clock.advance(1ms);
    EXPECT_EQ(ending(), Error::lost_file_transfer_connection);
}

TEST_F(Client_Transfers, AnUploadWaitsWhileItsServerStoresMoreOfItAndIsLostAMinuteAfterThatStops) {
    ask_about_stored_files();
    const std::string content = test::file_content(60000);
    const Tcp_Peer peer = serve_whole_upload(content, {.connection = 3, .channel_id = 5, .password_hash = "hash"});

    // Its system took the file at once, and it stores it for 80 seconds, and then for a minute no more of it.
    let_pass(5s);
    // The connection, channel and password hash come back just as they were given at creation, and
    // the path is joined with the file name.
    EXPECT_THAT(questions.next(), Optional(FieldsAre(handler, FieldsAre(id, 3, 5, "hash", "/file"))));
    manager.take_stored_size(handler, id, 0);
    // Sixteen answers from 3000 to 48000, five seconds apart, make the 80 seconds. The minute
    // starts again whenever the stored size grows.
    for (std::uint64_t stored = 3000; stored <= 48000; stored += 3000) answer_next_question(stored);
    // Nor does a file larger than the upload count.
    for (int seconds = 0; seconds < 60; seconds += 5) {
        EXPECT_TRUE(statuses.empty()) << seconds;
        // Twelve answers fill the minute: six repeat 48000, and six go from 60031 up to 60056. The
        // latter do grow, but lie above the 60000 bytes of the upload and so must not start the
        // minute again.
        answer_next_question(seconds < 30 ? 48000 : 60001 + seconds);
    }
    EXPECT_TRUE(statuses.empty());
    clock.advance(1ms);
    EXPECT_EQ(ending(), Error::lost_file_transfer_connection);
}

/// Where the server's host keeps uploads under names of its own, the file asked about may be another of that name.
TEST_F(Client_Transfers, AFileWholeFromTheFirstAnswerCompletesAnUploadOnlyOnceTheServerHasSaidItHadLess) {
    ask_about_stored_files();
    const std::string content = test::file_content(60000);
    const Tcp_Peer peer = serve_whole_upload(content);
    answer_next_question(content.size());
    answer_next_question(content.size());
    let_pass(0s);
    EXPECT_TRUE(statuses.empty());
    // With 30000 of 60000 bytes the server has admitted to having less, so the next answer that
    // names the whole size completes the upload.
    answer_next_question(30000);
    answer_next_question(content.size());
    EXPECT_THAT(statuses.next(), Optional(FieldsAre(id, Error::file_transfer_complete, content.size(), handler)));
}

TEST_F(Client_Transfers, OnlyItsServersWordThatItHasStoredTheWholeFileCompletesAnUploadWithoutItsClose) {
    ask_about_stored_files();
    const std::string content = test::file_content(100000);
    const Tcp_Peer peer = serve_upload_slowly(content);
    // Data that the test has not read shows that the small receive buffer is in use and that the
    // rest of the file is held up behind it.
    ASSERT_TRUE(test::eventually([&] { return !peer.is_quiet(); }));
    // Not while bytes wait to be sent or acknowledged, whatever the server says.
    manager.take_stored_size(handler, id, content.size());
    let_pass(5s);
    let_pass(5s);
    // Ten seconds would be enough for a question, but none is asked while bytes are still on their
    // way.
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(peer.receive(content.size() + 1), content);
    peer.acknowledge_now();
    let_pass(0s);
    answer_next_question(content.size() - 1);

    // None of these three may complete the upload: the right size from the wrong handler, one byte
    // too many, and one byte too few.
    manager.take_stored_size(other_handler, id, content.size());
    manager.take_stored_size(handler, id, content.size() + 1);
    manager.take_stored_size(handler, id, content.size() - 1);
    let_pass(0s);
    EXPECT_TRUE(statuses.empty());
    // The handler's own word counts even without a new question, because the upload has been sent
    // whole and the server has already reported less.
    manager.take_stored_size(handler, id, content.size());
    EXPECT_THAT(statuses.next(), Optional(FieldsAre(id, Error::file_transfer_complete, content.size(), handler)));

    // After its connection has ended, the handler's next server can neither be asked about it nor complete it.
    const Tcp_Peer other = serve_whole_upload("abc");
    // From here on even the exact size of 3 bytes is ignored, no question goes out, and the upload
    // runs into its limit.
    manager.connection_ended(handler);
    manager.take_stored_size(handler, id, 3);
    let_pass(5s);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(ending_in_time(5s), Error::file_transfer_interrupted);
    EXPECT_TRUE(questions.empty());
}

TEST_F(Client_Transfers, AServerThatShutsItsSideBeforeItHasEveryByteNeverCompletesAnUpload) {
    // It takes all but a few kilobytes, which stay in the client's socket, and the end of stream comes after them.
    const std::string content = test::file_content(300000);
    const Tcp_Peer peer = serve_upload_slowly(content);
    // Leaves 8000 of the 300000 bytes untaken, so the end of stream reaches a client that still
    // has data to deliver.
    EXPECT_EQ(peer.receive(292000), content.substr(0, 292000));
    peer.end_sending();
    EXPECT_EQ(ending(), Error::lost_file_transfer_connection);
}

/// Nothing but the server's close can then show that it has stored the file, and it closes when it has.
TEST_F(Client_Transfers, AnUploadWhoseConnectionEndedCompletesWhenItsServerClosesHavingItAllAndIsInterruptedIfNot) {
    const std::string content = test::file_content(100000);
    for (const bool closes : {true, false}) {
        Tcp_Peer peer = serve_upload_slowly(content);
        ASSERT_TRUE(test::eventually([&] { return !peer.is_quiet(); }));
        // The connection ends while part of the file is still unsent; the transfer has a socket of
        // its own and goes on.
        manager.connection_ended(handler);
        let_pass(0s);
        EXPECT_TRUE(statuses.empty());
        EXPECT_EQ(peer.receive(content.size() + 1), content);
        peer.acknowledge_now();
        let_pass(0s);
        let_pass(59s);
        EXPECT_TRUE(statuses.empty());
        if (closes) {
            peer.close();
            EXPECT_EQ(ending(), Error::file_transfer_complete);
        } else {
            // With the 59 seconds before, this makes 61 since the last byte was acknowledged,
            // which is past the minute.
            clock.advance(2s);
            EXPECT_EQ(ending(), Error::file_transfer_interrupted);
        }
    }
}

TEST_F(Client_Transfers, AnUploadToAnOldServerCompletesAfterTheCloseWait) {
    open_upload("abc");
    client::Transfer_Start start = go_ahead();
    start.old_protocol = true;
    const Tcp_Peer peer = admit(manager.start_upload(handler, start, 0));
    EXPECT_EQ(peer.receive(4), "abc");
    // The peer stays open to the end of the test, so this completion cannot come from a close.
    EXPECT_EQ(ending_in_time(5ms), Error::file_transfer_complete);
}

TEST_F(Client_Transfers, AnUploadIsActiveWhileItsSendQueueShrinksAndLostWhenThatStops) {
    const Tcp_Peer peer = serve_upload_slowly(test::file_content(16000));
    // Counts what the client's socket has accepted, not what the peer has read. All 16000 bytes
    // are thus transferred while part of them still waits in the send queue.
    await_bytes(16000);
    // Three rounds last 75 seconds, and the upload survives them because 3500 bytes are read in
    // each, 10500 in all. Once the reading stops, the queue no longer shrinks and the upload is
    // lost.
    for (int step = 0; step < 3; ++step) {
        let_pass(0s);
        peer.receive(3500);
        let_pass(25s);
    }
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(ending_in_time(1s), Error::lost_file_transfer_connection);
}

TEST_F(Client_Transfers, AnUploadThatAFullReceiverHoldsBackArrivesWhole) {
    const std::string content = test::file_content(100000);
    Tcp_Peer peer = serve_upload_slowly(content);
    await_bytes(1);
    ASSERT_TRUE(test::eventually([&] { return !peer.is_quiet(); }));
    // Nine steps of five seconds hold the receiver still for 45 seconds, which must neither end
    // the upload nor cost a byte.
    for (int second = 0; second < 45; second += 5) let_pass(5s);
    EXPECT_EQ(peer.receive(content.size() + 1), content);
    peer.close();
    EXPECT_EQ(ending(), Error::file_transfer_complete);
}

TEST_F(Client_Transfers, ADownloadIsLostAfterTenSilentSeconds) {
    open_download();
    const Tcp_Peer peer = serve_download(10);
    peer.send("abc");
    await_bytes(3);
    // As with uploads, the limit itself still passes, here ten seconds after the last byte, and
    // one millisecond more does not.
    let_pass(10s);
    EXPECT_TRUE(statuses.empty());
    clock.advance(1ms);
    EXPECT_EQ(ending(), Error::lost_file_transfer_connection);
}

TEST_F(Client_Transfers, AnUploadWhoseFileShrinksFails) {
    open_upload(test::file_content(40000));
    // The manager has already noted 40000 bytes at the opening, so its reading comes up short
    // halfway through the file.
    fs::resize_file(path, 20000);
    const Tcp_Peer peer = serve_upload();
    EXPECT_EQ(ending(), Error::file_input_output_error);
}

TEST_F(Client_Transfers, ADownloadThatIsCutOffIsKeptAndResumed) {
    const std::string content = test::file_content(50000);
    open_download();
    // The peer is a temporary that goes away with this statement, which cuts the connection after
    // 20000 of 50000 bytes.
    serve_download(content.size()).send(content.substr(0, 20000));
    EXPECT_EQ(ending(), Error::lost_file_transfer_connection);

    EXPECT_EQ(open_download(Mode::resume), 20000u);
    // The size given is that of the whole file, while the data sent is the part from byte 20000
    // on.
    serve_download(content.size()).send(content.substr(20000));
    EXPECT_THAT(statuses.next(), Optional(FieldsAre(4095, Error::file_transfer_complete, 50000, handler)));
    EXPECT_EQ(test::read_file(path), content);
}

TEST_F(Client_Transfers, AnOverwritingDownloadSparesTheFileUntilTheServerAgrees) {
    test::write_file(path, "precious");
    EXPECT_EQ(open_download(Mode::overwrite), 0u);
    // The refusal comes in place of a start, so the old content must still be there: opening the
    // file may not empty it.
    manager.set_remote_size_and_cancel(handler, id, 0, Error::permission_error);
    EXPECT_EQ(ending(), Error::permission_error);
    EXPECT_EQ(test::read_file(path), "precious");

    // The empty string covers a remote file of size 0, which completes without any data and still
    // has to replace the old content.
    for (const std::string content : {"new", ""}) {
        open_download(Mode::overwrite);
        serve_download(content.size()).send(content);
        EXPECT_EQ(ending(), Error::file_transfer_complete);
        EXPECT_EQ(test::read_file(path), content);
    }
}

TEST_F(Client_Transfers, ARefusalDeletesOnlyAnEmptyFileThatTheDownloadCreated) {
    // Ends the current transfer with a code that has to come through unchanged, and tells whether
    // the local file is still there.
    const auto refuse = [this] {
        EXPECT_FALSE(manager.set_remote_size_and_cancel(handler, id, 0, Error::from_code(0x7777)));
        EXPECT_EQ(ending().code(), 0x7777u);
        return fs::exists(path);
    };
    for (const Mode mode : {Mode::create, Mode::overwrite}) {
        open_download(mode);
        EXPECT_FALSE(refuse());
    }
    open_download();
    const Tcp_Peer peer = serve_download(10);
    peer.send("abc");
    await_bytes(3);
    EXPECT_TRUE(refuse());
    // The three bytes kept from the download before are what this one resumes, so it did not
    // create the file.
    open_download(Mode::resume);
    EXPECT_TRUE(refuse());
    // The file is empty, but it belongs to an upload, which must leave its source alone.
    open_upload("");
    EXPECT_TRUE(refuse());
    // The transfer has ended but is still listed, as no time has passed, so its ID is not reported
    // as invalid.
    EXPECT_EQ(manager.cancel(handler, id, true, Error::canceled), Error::ok_0x0003);
}

TEST_F(Client_Transfers, AFileThatCannotBeOpenedEndsTheTransferUnasked) {
    // No file has been written yet: an upload has nothing to read, and a resumed download nothing
    // to continue.
    begin_upload();
    EXPECT_EQ(ending(), Error::invalid_file_path);
    begin_download(Mode::resume);
    EXPECT_EQ(ending(), Error::invalid_file_path);

    test::write_file(path, "there");
    begin_download(Mode::create);
    EXPECT_EQ(ending(), Error::file_already_exists);
    // The five bytes of "there" are reported although the download was refused.
    EXPECT_EQ(progress().local_size, 5u);
    EXPECT_EQ(test::read_file(path), "there");
    EXPECT_TRUE(opened.empty());
}

TEST_F(Client_Transfers, APositionThatDoesNotFitTheFileEndsTheTransfer) {
    open_upload("abc");
    // Position 4 lies beyond the three bytes of the file. The download below fails the other way
    // round, with three bytes at hand and a remote file of two.
    manager.start_upload(handler, go_ahead(), 4);
    EXPECT_EQ(ending(), Error::invalid_file_size);
    open_download(Mode::resume);
    manager.start_download(handler, go_ahead(), 2);
    EXPECT_EQ(ending(), Error::invalid_file_size);
}

TEST_F(Client_Transfers, TakesOneStartOfTheRightKindFromTheRightServer) {
    open_upload("secret");
    EXPECT_EQ(manager.start_upload(other_handler, go_ahead(), 0).error, Error::invalid_file_transfer_id);
    EXPECT_EQ(manager.cancel(other_handler, id, false, Error::canceled), Error::invalid_file_transfer_id);
    EXPECT_EQ(manager.set_remote_size_and_cancel(other_handler, id, 0, Error::canceled),
              Error::invalid_file_transfer_id);
    // A start of the wrong kind is ignored and leaves the upload ready for the right one.
    manager.start_download(handler, go_ahead(), 100);
    EXPECT_EQ(progress().state, commonlib::File_Transfer_State::INITIALISING);

    Tcp_Peer peer = serve_upload();
    auto again = go_ahead();
    // If the second start took effect, it would show twice: the address cannot be used, and offset
    // 3 would deliver "ret" instead of "secret".
    again.address = "would fail";
    manager.start_upload(handler, again, 3);
    EXPECT_EQ(peer.receive(100), "secret");
    peer.close();
    EXPECT_EQ(ending(), Error::file_transfer_complete);
}

TEST_F(Client_Transfers, AStartBeforeTheFileIsOpenIsIgnored) {
    test::write_file(path, "whole");
    // The manager learns of an open file on the thread that runs this callback, and so not before it has returned.
    const auto start_too_early = [this](auto&&...) {
        begin_upload();
        manager.start_upload(handler, go_ahead(), 0);
    };
    std::uint16_t other = 0;
    manager.create_upload(names(), other_handler, other, start_too_early);
    // This callback does not post, so the opening awaited here is that of the upload created
    // inside it.
    ASSERT_TRUE(opened.next());
    EXPECT_EQ(progress().state, commonlib::File_Transfer_State::INITIALISING);
    EXPECT_EQ(serve_upload().receive(100), "whole");
}

TEST_F(Client_Transfers, AConnectionThatCannotBeMadeEndsTheTransfer) {
    // Holds a port that is in use but on which nobody listens, so a connection to it is refused.
    const Tcp_Peer not_listening = Tcp_Peer::connect_to(server.port());
    // Three failures: a host name where a numeric address is needed, a port too large for 16 bits,
    // which would reach the real server if it were cut to them, and a port without a listener.
    const std::pair<const char*, unsigned> targets[] = {
        {"localhost", server.port()}, {"127.0.0.1", 65536 + server.port()}, {"127.0.0.1", not_listening.port()}};
    for (const auto& [address, port] : targets) {
        open_upload("abc");
        manager.start_upload(handler, {id, server_side_id, key, address, port}, 0);
        EXPECT_EQ(ending(), Error::could_not_open_file_transfer_connection) << address << port;
    }
}

TEST_F(Client_Transfers, AnUnansweredDownloadTimesOutLingersAndFreesItsID) {
    open_download();
    let_pass(15s);
    EXPECT_TRUE(statuses.empty());
    clock.advance(1ms);
    EXPECT_EQ(ending(), Error::could_not_open_file_transfer_connection);
    EXPECT_FALSE(fs::exists(path));

    // An ended transfer can still be looked up for 30 seconds. One millisecond later it is
    // forgotten, and 4096 can be given out again.
    let_pass(30s);
    EXPECT_TRUE(progress().has_ended());
    let_pass(1ms);
    EXPECT_EQ(manager.halt_transfer(id, false, nullptr).error, Error::invalid_file_transfer_id);
    open_download();
    EXPECT_EQ(id, 4096);
}

TEST_F(Client_Transfers, AHaltBeforeTheStartIsPassedOnWithTheStart) {
    open_upload("abc");
    // No start has come yet, so the server's ID is still 0. The manager keeps the halt, and
    // start_upload below returns it with the code and the server's ID 7 instead of connecting.
    EXPECT_THAT(manager.halt_transfer(id, true, "code"), FieldsAre(Error::ok, 0, true, true, "code", handler));
    // A second halt is told that the transfer is already canceled and carries nothing to pass on.
    EXPECT_THAT(manager.halt_transfer(id, false, nullptr),
                FieldsAre(Error::file_transfer_canceled, 0, false, false, std::nullopt, 0));
    EXPECT_THAT(manager.start_upload(handler, go_ahead(), 0),
                FieldsAre(Error::file_transfer_canceled, server_side_id, true, true, "code", 0));
    EXPECT_EQ(progress().state, commonlib::File_Transfer_State::INITIALISING);
}

TEST_F(Client_Transfers, AHaltedDownloadRunsOutAndKeepsItsFile) {
    open_download();
    Tcp_Peer peer = serve_download(100);
    EXPECT_EQ(manager.halt_transfer(id, true, nullptr).server_transfer_id, server_side_id);
    peer.send("still coming");
    peer.close();
    // The 12 bytes of "still coming" were sent after the halt and are still written to the file.
    await_bytes(12);
    EXPECT_EQ(ending_in_time(10ms), Error::file_transfer_canceled);
    EXPECT_EQ(test::read_file(path), "still coming");
}

TEST_F(Client_Transfers, TransfersEndWithTheirHandlerOrWithTheManager) {
    open_upload("abc");
    std::uint16_t survivor = 0;
    manager.create_upload(names(), other_handler, survivor, note_opening());
    manager.remove_server(handler);
    EXPECT_THAT(statuses.next(), Optional(FieldsAre(id, Error::file_transfer_interrupted, _, handler)));
    EXPECT_EQ(manager.create_upload(names(), handler, id, {}), Error::invalid_server_connection_handler_id);
    EXPECT_TRUE(statuses.empty());

    manager.stop();
    // Checked without waiting, since stop() has to report the remaining transfers before it
    // returns.
    ASSERT_FALSE(statuses.empty());
    EXPECT_THAT(statuses.next(), Optional(FieldsAre(survivor, Error::file_transfer_interrupted, _, other_handler)));
    EXPECT_EQ(manager.create_upload(names(), other_handler, id, {}), Error::currently_not_possible);
}

TEST_F(Client_Transfers, RunsOutOfIDs) {
    EXPECT_EQ(manager.create_download(names(), handler, true, true, id, {}), Error::overwrite_excludes_resume);
    // The IDs run from 4096 down to 1. The file does not exist, so these uploads fail, but they
    // keep their IDs because the clock stands still.
    for (int count = 0; count < 4096; ++count) begin_upload();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(manager.create_upload(names(), handler, id, {}), Error::currently_not_possible);
}

TEST_F(Client_Transfers, ALimitChangesOneDirectionAndIsNeverBelowTheSmallest) {
    Error error;
    // Naming one direction leaves the other as it was, here unlimited; the 0 is raised to the
    // smallest limit of 5760.
    manager.set_instance_bandwidth_limit({.up = 0});
    EXPECT_THAT(manager.get_instance_bandwidth_limit(), FieldsAre(5760, bandwidth::unlimited));
    EXPECT_FALSE(manager.set_server_bandwidth_limit(handler, {.down = 9000}));
    EXPECT_THAT(manager.get_server_bandwidth_limit(handler, error), FieldsAre(bandwidth::unlimited, 9000));
    EXPECT_EQ(manager.set_server_bandwidth_limit(99, {}), Error::invalid_server_connection_handler_id);

    // At 360 bytes a tick this one has to wait for bandwidth, in the middle of a chunk.
    const std::string content = test::file_content(1000);
    open_upload(content);
    EXPECT_FALSE(manager.set_transfer_bandwidth_limit(id, 1));
    EXPECT_EQ(manager.get_transfer_bandwidth_limit(id, error), 5760u);
    EXPECT_EQ(serve_upload().receive(2000), content);
}

} // namespace
} // namespace com::zentravox::clientlib
