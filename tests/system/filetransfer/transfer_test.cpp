/*
 * Sends files between the two libraries within one process and compares the copies on disk, after
 * transfers that run through, are resumed, halted, cut off, throttled, or caught by a stopping
 * server. A transfer ends twice: the client's end is read with ending, and the server's is posted
 * by a callback to a shared mailbox. A test that reads the mailbox must take one report for each
 * transfer, or a later check would get the report of an earlier one.
 */
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_content.hpp"
#include "support/wait.hpp"
#include "system/rig/file_serving_system.hpp"

namespace com::zentravox::test {
namespace {

namespace fs = std::filesystem;

// It is global because the callback that fills it is a lambda without captures and cannot reach
// the fixture.
Mailbox<ServerLibFileTransferEvent> server_endings;

/// Piece by piece, and no two pieces alike.
void write_large_file(const fs::path& path, std::uint64_t size) {
    std::string piece = file_content(1'000'003);
    std::ofstream file(path, std::ios::binary);
    // The first byte changes with each piece, so that a piece put in another's place is noticed.
    // 100'000'000 bytes make 99 whole pieces and one of 999'703 bytes; for 0 the loop does not
    // run, and the file is created empty.
    for (std::uint64_t done = 0; done < size; done += piece.size(), ++piece[0]) {
        file.write(piece.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(piece.size(), size - done)));
    }
}

std::string read_piece(std::istream& file) {
    std::string piece(1 << 20, '\0');
    // The last read comes up short, and gcount tells how much of the piece is real. It also sets
    // the stream's fail state, which ends the loop in are_equal.
    piece.resize(static_cast<std::size_t>(file.read(piece.data(), std::ssize(piece)).gcount()));
    return piece;
}

bool are_equal(const fs::path& first, const fs::path& second, std::streamoff from = 0) {
    std::ifstream one(first, std::ios::binary);
    std::ifstream other(second, std::ios::binary);
    one.seekg(from);
    other.seekg(from);
    while (one) {
        if (read_piece(one) != read_piece(other)) return false;
    }
    // Still needed after the loop: if both offsets lie at or past the ends, both files read as
    // empty, whatever their sizes. A file that is missing makes this throw.
    return fs::file_size(first) == fs::file_size(second);
}

/// Stops every file of this process at a size, as a full disk would: a write across it is cut short, and the next
/// one refused.
class File_Size_Limit {
public:
    // By default this signal would end the process. Ignored, it lets the write fail with an error
    // instead, so it must be ignored before the limit is set; the destructor goes the opposite
    // way.
    explicit File_Size_Limit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // The hard limit stays as it was, because without privileges a lowered one could not be
        // raised again.
        const rlimit limit{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    File_Size_Limit(const File_Size_Limit&) = delete;
    File_Size_Limit& operator=(const File_Size_Limit&) = delete;
    ~File_Size_Limit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int);
};

class Transfers : public testing::Test, public File_Serving_System {
protected:
    explicit Transfers(Limits limits = {UINT64_MAX, UINT64_MAX},
                       const std::vector<Creation_Setting>& server_settings = {})
        : File_Serving_System({.onFileTransferEvent = [](auto* event) { server_endings.post(*event); }}, limits,
                              server_settings) {}

    /// On both sides.
    testing::AssertionResult ends_with(unsigned status, std::uint16_t transfer) {
        // Waits for the client's end first and then takes the server's report, which stays in
        // there for further checks by the test.
        const std::uint64_t here = ending(transfer);
        there = server_endings.next().value();
        if (here == status && there.status == status) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "client " << here << ", server " << there.status;
    }

    testing::AssertionResult completes(std::uint16_t transfer) {
        return ends_with(ERROR_file_transfer_complete, transfer);
    }

    /// Begins a transfer that would take minutes, and waits until its receiver has something.
    std::uint16_t begin_slowly(auto function, const User& user, const fs::path& target) {
        // Both directions are limited, so that the function may be a sending or a requesting one.
        // At 100'000 bytes a second, 30'000'000 bytes would take 300 seconds. The limits stay with
        // the handler until lift_limits.
        must(zvxclient_setServerConnectionHandlerSpeedLimitUp(user.handler(), 100'000));
        must(zvxclient_setServerConnectionHandlerSpeedLimitDown(user.handler(), 100'000));
        const std::uint16_t id = begin(function, user, "/file");
        // The target must be the receiver's path: stored for an upload, mine for a download. This
        // is no ASSERT because those cannot be used in a function that returns a value.
        EXPECT_TRUE(eventually([&] { return fs::exists(target) && fs::file_size(target) > 0; }));
        return id;
    }

    static void lift_limits(const User& user) {
        must(zvxclient_setServerConnectionHandlerSpeedLimitUp(user.handler(), UINT64_MAX));
        must(zvxclient_setServerConnectionHandlerSpeedLimitDown(user.handler(), UINT64_MAX));
    }

    // The original lies outside both served folders, so that no transfer writes to it by its name.
    const fs::path original = folder / "original";
    const fs::path mine = local / "file";
    const fs::path stored = remote / "file";
    ServerLibFileTransferEvent there{};
};

class Transfers_Of_Size : public Transfers, public testing::WithParamInterface<std::uint64_t> {};

// Nothing, a single byte, 2 to the 14th and one more than that, and a size for which
// write_large_file needs a hundred pieces.
INSTANTIATE_TEST_SUITE_P(Bytes, Transfers_Of_Size, testing::Values(0, 1, 16384, 16385, 100'000'000),
                         testing::PrintToStringParamName());

TEST_P(Transfers_Of_Size, GoUpAndDownIntactAndAreResumed) {
    const std::uint64_t size = GetParam();
    write_large_file(original, size);
    // A second name for the same data, which saves a copy. Writing into mine would therefore
    // change the original too.
    fs::create_hard_link(original, mine);
    ASSERT_TRUE(completes(upload("file")));
    EXPECT_THAT(there, testing::FieldsAre(ann.id(), 1, 4096, testing::_, testing::_, size, size, 0));
    EXPECT_TRUE(are_equal(original, stored));

    // Cuts off an eighth and one byte more: 16384 becomes 14335. The extra byte makes sure that
    // something is missing when an eighth rounds to 0, as for size 1; an empty file has none to
    // lose and stays at 0.
    fs::resize_file(stored, size - size / 8 - (size > 0));
    ASSERT_TRUE(completes(upload("file", resume)));
    EXPECT_TRUE(are_equal(original, stored));

    // Ends the hard link, so that the download creates a file of its own. Otherwise the comparison
    // would be of the original with itself.
    fs::remove(mine);
    ASSERT_TRUE(completes(download("/file")));
    EXPECT_EQ(there.isSender, 1);
    EXPECT_TRUE(are_equal(original, mine));

    fs::resize_file(mine, size - size / 8 - (size > 0));
    ASSERT_TRUE(completes(download("/file", resume)));
    EXPECT_TRUE(are_equal(original, mine));
}

TEST_F(Transfers, AHaltedUploadIsResumedOrDeleted) {
    write_large_file(mine, 30'000'000);
    std::uint16_t id = begin_slowly(zvxclient_sendFile, ann, stored);
    EXPECT_EQ(from_client(zvxclient_getTransferStatus, id), FILETRANSFER_ACTIVE);
    // The 1 asks for the part to be deleted. The 0 further down keeps it, so that it can be
    // resumed.
    EXPECT_EQ(ann.request(zvxclient_haltTransfer, id, 1), ERROR_ok);
    EXPECT_EQ(ending(id), ERROR_file_transfer_canceled);
    // On a very busy machine the connection can be closed before the request arrives, and then the part is kept.
    EXPECT_NE(server_endings.next().value().status == ERROR_file_transfer_canceled, fs::remove(stored));
    EXPECT_EQ(zvxclient_haltTransfer(ann.handler(), id, 0, nullptr), ERROR_file_transfer_canceled);

    // By now the stored file is gone, removed by the server or by the check above. A leftover
    // would satisfy begin_slowly before anything had arrived.
    id = begin_slowly(zvxclient_sendFile, ann, stored);
    EXPECT_EQ(ann.request(zvxclient_haltTransfer, id, 0), ERROR_ok);
    EXPECT_EQ(ending(id), ERROR_file_transfer_canceled);
    // This also takes the report of the halted upload, so that completes below gets that of the
    // resumed one.
    EXPECT_LT(server_endings.next().value().bytes, 30'000'000u);
    lift_limits(ann);
    EXPECT_TRUE(completes(upload("/file", resume)));
    EXPECT_TRUE(are_equal(mine, stored));
}

TEST_F(Transfers, ADownloadThatIsCutOffKeepsItsPartAndTouchesNoOtherFile) {
    write_large_file(stored, 30'000'000);
    write_file(local / "other", "untouched");
    {
        // Bob lives until the end of this block, and his destruction cuts the download off.
        const User bob("Bob", server);
        begin_slowly(zvxclient_requestFile, bob, mine);
    }
    EXPECT_LT(fs::file_size(mine), 30'000'000u);
    // Another user resumes it: the part on disk is enough to go on from.
    EXPECT_EQ(ending(download("/file", resume)), ERROR_file_transfer_complete);
    EXPECT_TRUE(are_equal(stored, mine));
    EXPECT_EQ(read_file(local / "other"), "untouched");
}

TEST_F(Transfers, ADownloadThatOutgrowsWhatTheSystemAllowsEndsWithItsReason) {
    write_file(stored, file_content(300'000));
    // The limit holds for the whole process, server included, so the larger stored file has to be
    // written before it is set.
    const File_Size_Limit limit(100'000);
    EXPECT_EQ(ending(download("/file")), ERROR_file_exceeds_file_systems_maximum_file_size);
    EXPECT_EQ(fs::file_size(mine), 100'000u);
}

TEST_F(Transfers, OutliveADisconnect) {
    write_large_file(stored, 10'000'000);
    const std::uint16_t id = begin_slowly(zvxclient_requestFile, ann, mine);
    ann.disconnect();
    // The running transfer still obeys the handler's limits after the disconnect. Left in place,
    // they would stretch 10'000'000 bytes to about 100 seconds.
    lift_limits(ann);
    EXPECT_EQ(ending(id), ERROR_file_transfer_complete);
    EXPECT_TRUE(are_equal(stored, mine));

    std::uint16_t unsent = 0;
    // The call succeeds even without a connection; the failure is reported as the transfer's end,
    // and no empty file is left behind.
    must(zvxclient_requestFile(ann.handler(), channel, nullptr, "/new", 0, 0, local.c_str(), &unsent, nullptr));
    EXPECT_EQ(ending(unsent), ERROR_not_connected);
    EXPECT_FALSE(fs::exists(local / "new"));
}

TEST_F(Transfers, TheServerLibraryCanBeStoppedInTheMiddleOfOne) {
    write_large_file(mine, 30'000'000);
    begin_slowly(zvxclient_sendFile, ann, stored);
    ann.disconnect();
    // Must return while the upload is under way, which at its limited speed would last another few
    // minutes.
    EXPECT_EQ(zvxserver_destroyServerLib(), ERROR_ok);
    EXPECT_GT(fs::file_size(stored), 0u);
}

/// Each reads uploads at the lowest rate, so that most of a file waits in the server's socket for seconds.
struct Throttle {
    std::string name;
    File_Serving_System::Limits limits;
    std::vector<Creation_Setting> server_settings;
};

// The same rate, set once on the virtual server and once for the whole library. The order matters,
// as Uploads_That_Outlast_The_Wait takes the first by its index.
const Throttle throttles[] = {
    {"VirtualServerLimit", {UINT64_MAX, UINT64_MAX}, {{VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH, 5760}}},
    {"ServerLibraryReceiveLimit", {5760, UINT64_MAX}, {}},
};

// GoogleTest finds this by the type of its argument; without it, a failure would show the struct
// as raw bytes.
void PrintTo(const Throttle& throttle, std::ostream* out) {
    *out << throttle.name;
}

class Slow_Server : public Transfers {
protected:
    Slow_Server(const Throttle& throttle, std::size_t size)
        : Transfers(throttle.limits, throttle.server_settings), content(file_content(size)) {}

    const std::string content;
};

class Uploads_To_A_Slow_Server : public Slow_Server, public testing::WithParamInterface<Throttle> {
protected:
    // At 5760 bytes a second these take about two seconds.
    Uploads_To_A_Slow_Server() : Slow_Server(GetParam(), 12'000) {}
};

INSTANTIATE_TEST_SUITE_P(Throttled, Uploads_To_A_Slow_Server, testing::ValuesIn(throttles),
                         [](const auto& row) { return row.param.name; });

TEST_P(Uploads_To_A_Slow_Server, CompleteOnlyWhenTheServerHasTheWholeFile) {
    write_file(mine, content);
    const std::uint16_t id = upload("file");
    EXPECT_EQ(ending(id), ERROR_file_transfer_complete);
    // Before the server has reported its end, which comes later.
    EXPECT_EQ(fs::file_size(stored), content.size());
    // Compared inside EXPECT_TRUE, so that a failure does not print both contents.
    EXPECT_TRUE(read_file(stored) == content);
    EXPECT_EQ(server_endings.next().value().status, ERROR_file_transfer_complete);
}

class Uploads_That_Outlast_The_Wait : public Slow_Server {
protected:
    Uploads_That_Outlast_The_Wait() : Slow_Server(throttles[0], 60'000) {}
};

/// The server acknowledges each file at once, and then needs longer than a minute to read them all at its lowest rate.
TEST_F(Uploads_That_Outlast_The_Wait, CompleteOnEveryClientOnceTheServerHasStoredThem) {
    // Together 480'000 bytes, which take some 83 seconds at 5760 a second.
    constexpr int count = 8;
    std::vector<std::uint16_t> ids;
    for (int number = 0; number < count; ++number) {
        const std::string name = "file" + std::to_string(number);
        write_file(local / name, content);
        ids.push_back(upload(name));
    }
    const auto stored_bytes = [&] {
        std::uintmax_t bytes = 0;
        for (int number = 0; number < count; ++number) {
            std::error_code missing;
            const std::uintmax_t size = fs::file_size(remote / ("file" + std::to_string(number)), missing);
            // For a file that is not there yet, file_size returns the largest number, which would
            // spoil the sum.
            bytes += missing ? 0 : size;
        }
        return bytes;
    };
    // Each wait is for some progress only, so the whole may last far longer than one wait allows,
    // while a standstill still fails.
    for (std::uintmax_t seen = 0; seen < count * content.size(); seen = stored_bytes())
        ASSERT_TRUE(eventually([&] { return stored_bytes() > seen; }));
    for (const std::uint16_t id : ids) EXPECT_EQ(ending(id), ERROR_file_transfer_complete) << id;
    for (int number = 0; number < count; ++number)
        EXPECT_TRUE(read_file(remote / ("file" + std::to_string(number))) == content);
}

using Stop = unsigned (*)(std::uint64_t);

class Uploads_To_A_Stopping_Server : public Slow_Server,
                                     public testing::WithParamInterface<std::tuple<Throttle, Stop>> {
protected:
    // The test stops the server once 12'000 bytes are stored. Up to 8'000 are then left, which is
    // about 1.4 seconds at this rate, so that the stop comes before the end.
    Uploads_To_A_Stopping_Server() : Slow_Server(std::get<Throttle>(GetParam()), 20'000) {}
};

// Ignores the ID, which it takes to have the same signature as zvxserver_stopVirtualServer.
unsigned stop_the_library(std::uint64_t) {
    return zvxserver_destroyServerLib();
}

INSTANTIATE_TEST_SUITE_P(Stopping, Uploads_To_A_Stopping_Server,
                         testing::Combine(testing::ValuesIn(throttles),
                                          testing::Values(zvxserver_stopVirtualServer, stop_the_library)),
                         [](const auto& row) {
                             // Each throttle is run with both ways to stop, so its name alone
                             // would not be unique.
                             const bool stops_the_library = std::get<Stop>(row.param) == stop_the_library;
                             return std::get<Throttle>(row.param).name +
                                    (stops_the_library ? "_StopTheLibrary" : "_StopTheVirtualServer");
                         });

TEST_P(Uploads_To_A_Stopping_Server, FailWhenTheServerStopsBeforeItHasTheWholeFile) {
    write_file(mine, content);
    const std::uint16_t id = upload("file");
    // Long after the client has written its last byte, and more than a close wait later, whatever the burst.
    ASSERT_TRUE(eventually([&] { return fs::exists(stored) && fs::file_size(stored) >= 12'000; }));
    EXPECT_EQ(std::get<Stop>(GetParam())(server.id()), ERROR_ok);
    // Either code will do. What counts is that the client does not report a complete transfer for
    // a file that the server has only in part.
    EXPECT_THAT(ending(id), testing::AnyOf(ERROR_lost_file_transfer_connection, ERROR_file_transfer_interrupted));
    EXPECT_LT(fs::file_size(stored), content.size());
}

TEST_F(Transfers, ASparseFileAboveFourGibibytesResumesNearItsEnd) {
    // 4'294'979'641 bytes. Cut down to 32 bits, this would be 12345, and the transfer would resume
    // at the wrong place.
    constexpr std::uint64_t hole = (std::uint64_t{4} << 30) + 12345;
    const std::string end = file_content(100'000);
    for (const fs::path& path : {mine, stored}) {
        write_file(path, "");
        // Both sides get the same run of zeros, so that just the 100'000 bytes appended below have
        // to be sent.
        fs::resize_file(path, hole);
    }
    std::ofstream(mine, std::ios::binary | std::ios::app) << end;
    const std::uint16_t id = upload("/file", resume);
    ASSERT_TRUE(completes(id));
    // What was there before the resumption counts as done too.
    EXPECT_EQ(from_client(zvxclient_getTransferFileSizeDone, id), hole + end.size());
    // Starts 100 bytes before the seam, which checks the join without reading four gibibytes.
    EXPECT_TRUE(are_equal(mine, stored, hole - 100));

    // Keeps 7 bytes of the tail, so that the download has the other 99'993 to fetch.
    fs::resize_file(mine, hole + 7);
    ASSERT_TRUE(completes(download("/file", resume)));
    EXPECT_TRUE(are_equal(mine, stored, hole - 100));
}

TEST_F(Transfers, CanBeAskedAboutAfterTheirEnd) {
    fs::create_directory(remote / "docs");
    write_file(mine, "12345");
    const std::uint16_t id = upload("docs/file");
    ASSERT_TRUE(completes(id));
    // The name and its folder are reported apart, and the folder has a leading slash that upload
    // was not given.
    EXPECT_EQ(from_client(zvxclient_getTransferFileName, id), "file");
    EXPECT_EQ(from_client(zvxclient_getTransferFilePath, id), local);
    EXPECT_EQ(from_client(zvxclient_getTransferFileRemotePath, id), "/docs");
    EXPECT_EQ(from_client(zvxclient_getTransferFileSize, id), 5u);
    EXPECT_EQ(from_client(zvxclient_isTransferSender, id), 1);
    EXPECT_EQ(from_client(zvxclient_getTransferStatus, id), FILETRANSFER_FINISHED);
    EXPECT_GT(from_client(zvxclient_getAverageTransferSpeed, id), 0);
    // May have sunk to 0 since the end, unlike the average.
    EXPECT_GE(from_client(zvxclient_getCurrentTransferSpeed, id), 0);
    EXPECT_LT(from_client(zvxclient_getTransferRunTime, id), 60u);

    std::uint64_t number = 7;
    EXPECT_EQ(zvxclient_getTransferFileSizeDone(1, &number), ERROR_invalid_file_transfer_id);
    // For an unknown ID this getter leaves the number alone, while the next one sets it to 0. The
    // 7 is there to show the difference.
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(zvxclient_getTransferFileSize(1, &number), ERROR_invalid_file_transfer_id);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(zvxclient_getTransferFileSize(id, nullptr), ERROR_invalid_parameter);

    must(zvxclient_setTransferSpeedLimit(id, 7000));
    // A limit of 0 is raised to the lowest rate, 5760, as the reading below shows.
    must(zvxclient_setInstanceSpeedLimitUp(0));
    must(zvxclient_setInstanceSpeedLimitDown(8000));
    must(zvxclient_setServerConnectionHandlerSpeedLimitDown(ann.handler(), 9000));
    EXPECT_EQ(from_client(zvxclient_getTransferSpeedLimit, id), 7000u);
    EXPECT_EQ(from_client(zvxclient_getInstanceSpeedLimitUp), 5760u);
    EXPECT_EQ(from_client(zvxclient_getInstanceSpeedLimitDown), 8000u);
    // No upload limit was set on this handler, and neither the library's limit nor the handler's
    // own for downloads shows here.
    EXPECT_EQ(ann.get(zvxclient_getServerConnectionHandlerSpeedLimitUp), UINT64_MAX);
    EXPECT_EQ(ann.get(zvxclient_getServerConnectionHandlerSpeedLimitDown), 9000u);
}

} // namespace
} // namespace com::zentravox::test
