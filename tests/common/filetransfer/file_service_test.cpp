/*
 * Runs the asynchronous file operations on a real temporary folder. Each call gets report() as its
 * callback, which posts the error and a value to a mailbox, and next() takes them out one at a
 * time. Some tests stop the service first, so that several calls are queued before it starts
 * again; this fixes an order that would otherwise depend on timing.
 */
#include "common/filetransfer/file_service.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/filetransfer/async_file.hpp"
#include "common/filetransfer/file_errors.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"

namespace com::zentravox::asyncfile {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace testing;
using enum Create_Mode;
using enum Open_Mode;

class Files : public Test {
protected:
    using Outcome = std::pair<std::error_code, std::uint64_t>;

    Files() {
        owner.start();
        service.start();
    }

    // The value defaults to 0, so the same callback serves calls that report only an error. It
    // captures the fixture and must not run after that is gone.
    auto report() {
        return [this](std::error_code error, std::uint64_t value = 0) { outcomes.post({error, value}); };
    }

    Outcome next() { return outcomes.next().value(); }

    // Waits for the outcome, so no earlier outcome may be left in the mailbox, or it would be
    // taken for this one.
    Outcome open(Async_File& file, const std::string& name, Open_Mode access, Create_Mode creation) {
        file.async_open_get_size(folder / name, access, creation, report());
        return next();
    }

    static auto succeeds_with(std::uint64_t value) { return Pair(std::error_code(), value); }

    // Members are destroyed in reverse: the file goes before its service, the service before its
    // thread, and the mailbox and the folder outlast them all.
    test::Temp_Folder folder;
    test::Mailbox<Outcome> outcomes;
    Io_Thread owner{"owner"};
    File_Service service{owner};
    Async_File file{service};
};

TEST_F(Files, OpensAsTheCreateModeSays) {
    // Each case gives the mode, whether the file exists with its 3 bytes, and the expected error
    // and size. CREATE_NEW on an existing file reports the size along with the error.
    const std::tuple<Create_Mode, bool, std::errc, std::uint64_t> cases[] = {
        {OPEN_EXISTING, true, {}, 3},      {OPEN_EXISTING, false, std::errc::no_such_file_or_directory, 0},
        {OPEN_OR_CREATE, true, {}, 3},     {OPEN_OR_CREATE, false, {}, 0},
        {CREATE_OR_TRUNCATE, true, {}, 0}, {CREATE_NEW, true, std::errc::file_exists, 3},
        {CREATE_NEW, false, {}, 0},
    };
    for (const auto& [creation, exists, error, size] : cases) {
        fs::remove(folder / "a");
        if (exists) test::write_file(folder / "a", "abc");
        Async_File each(service);
        EXPECT_THAT(open(each, "a", WRITE, creation), Pair(Eq(error), size)) << static_cast<int>(creation) << exists;
        EXPECT_EQ(each.is_open(), error == std::errc{});
    }
}

TEST_F(Files, OpensRegularFilesOnly) {
    fs::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    // A folder, a pipe without another end and a device are refused in both modes, and the pipe
    // must not make the open wait.
    for (const std::string name : {"folder", "pipe", "/dev/null"}) {
        EXPECT_EQ(open(file, name, READ, OPEN_EXISTING).first, Error_Condition::file_invalid_name) << name;
        EXPECT_EQ(open(file, name, WRITE, CREATE_OR_TRUNCATE).first, Error_Condition::file_invalid_name) << name;
    }
    // Cut at the NUL, the name would create a file called "cut".
    EXPECT_TRUE(open(file, "cut\0short"s, WRITE, CREATE_NEW).first);
    EXPECT_FALSE(fs::exists(folder / "cut"));
}

TEST_F(Files, ReadsAndWritesAtAPosition) {
    open(file, "a", READ_WRITE, CREATE_NEW);
    // Writing 5 bytes at position 6 of an empty file makes it 6 + 5 = 11 bytes long.
    file.async_write(bytes_of("world"), 6, report());
    EXPECT_THAT(next(), succeeds_with(5));
    file.async_get_size(report());
    EXPECT_THAT(next(), succeeds_with(11));

    Bytes buffer(8);
    // From position 8 only 3 of the 11 bytes are left. A short read is a success, and so is one of
    // 0 bytes at the end.
    file.async_read(buffer, 8, report());
    EXPECT_THAT(next(), succeeds_with(3));
    EXPECT_THAT(text_of(buffer), StartsWith("rld"));
    file.async_read(buffer, 11, report());
    EXPECT_THAT(next(), succeeds_with(0));

    file.async_close(report());
    EXPECT_FALSE(next().first);
    file.async_read(buffer, 0, report());
    EXPECT_EQ(next().first, std::errc::bad_file_descriptor);
}

TEST_F(Files, AWriteUnderWayOutlastsTheCloseAndPrecedesTheNextOpen) {
    open(file, "a", WRITE, CREATE_NEW);
    // With the service stopped, the write is still waiting when the file is closed and the same
    // path is opened again.
    service.stop();
    file.async_write(bytes_of("late"), 100, report());
    file.sync_close();
    Async_File successor(service);
    successor.async_open_get_size(folder / "a", WRITE, CREATE_OR_TRUNCATE, report());
    service.start();

    // The write comes first and the truncating open after it, which leaves 0 bytes. The other way
    // round the file would end up 104 bytes long.
    EXPECT_THAT(next(), succeeds_with(4));
    EXPECT_THAT(next(), succeeds_with(0));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(fs::file_size(folder / "a"), 0u);
}

TEST_F(Files, DeletesOnlyWhileThePathNamesTheOpenFile) {
    open(file, "a", WRITE, CREATE_NEW);
    // The open file is now "moved", and "a" names a different file that unlink() must leave alone.
    fs::rename(folder / "a", folder / "moved");
    test::write_file(folder / "a", "another");
    file.unlink();
    EXPECT_EQ(test::read_file(folder / "a"), "another");

    // The rename replaces the other file, so the path names the open file again and unlink() may
    // remove it.
    fs::rename(folder / "moved", folder / "a");
    file.unlink();
    EXPECT_FALSE(fs::exists(folder / "a"));
}

TEST_F(Files, TakesBackACreationThatIsStillUnderWay) {
    test::write_file(folder / "old", "kept");
    Async_File other(service);
    service.stop();
    file.async_open(folder / "new", WRITE, OPEN_OR_CREATE, report());
    other.async_open(folder / "old", WRITE, OPEN_OR_CREATE, report());
    // Neither open has run yet, and both use the same mode, so only the open itself can find out
    // that it created "new" but not "old".
    file.unlink_if_created();
    other.unlink_if_created();
    service.start();
    // The checks below look at the folder directly, so they rely on stop() returning only once the
    // queued work is done.
    service.stop();

    EXPECT_FALSE(next().first);
    EXPECT_FALSE(fs::exists(folder / "new"));
    EXPECT_EQ(test::read_file(folder / "old"), "kept");
}

TEST_F(Files, ManagesFolders) {
    test::write_file(folder / "a", "abc");
    // Sent without waiting in between: the rename needs the folder that the call before it makes,
    // so the calls have to run in order.
    service.async_folder_create(folder / "made", report());
    service.async_folder_rename(folder / "made", folder / "sub", report());
    service.async_file_rename(folder / "a", folder / "b", report());
    for (int call = 0; call < 3; ++call) EXPECT_FALSE(next().first);

    // The folder is empty, yet its deletion is expected to report an error, and the loop below
    // still finds it.
    service.async_folder_delete(folder / "sub", report());
    EXPECT_TRUE(next().first);
    // A missing name, a file and a path below a file all answer 0 without an error.
    for (const std::string name : {"sub", "made", "b", "b/below"}) {
        service.async_folder_exists(folder / name, report());
        EXPECT_THAT(next(), succeeds_with(name == "sub")) << name;
    }
    service.async_file_delete(folder / "b", report());
    EXPECT_FALSE(next().first);
    EXPECT_FALSE(fs::exists(folder / "b"));
}

TEST_F(Files, ListsFilesAndFoldersUntilAnEntryFails) {
    test::write_file(folder / "a", "abc");
    fs::create_directory(folder / "sub");
    fs::create_symlink("a", folder / "link");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);

    File_Service::Folder_Content items;
    // The callback stores the items before it posts, so they are complete once next() returns.
    const auto list = [&] {
        service.async_folder_content(folder.path(), [&](std::error_code error, File_Service::Folder_Content found) {
            items = std::move(found);
            outcomes.post({error, 0});
        });
        return next().first;
    };
    EXPECT_FALSE(list());
    // The link shows the 3 bytes of its target and counts as a file. The pipe is left out without
    // an error.
    EXPECT_THAT(*items, UnorderedElementsAre(FieldsAre("a", 3, Gt(0), true), FieldsAre("link", 3, _, true),
                                             FieldsAre("sub", _, _, false)));

    // A link to nothing cannot be followed, and that makes the whole listing report an error.
    fs::create_symlink("nowhere", folder / "dangling");
    EXPECT_EQ(list(), std::errc::no_such_file_or_directory);
}

} // namespace
} // namespace com::zentravox::asyncfile
