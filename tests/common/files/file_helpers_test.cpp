/*
 * Checks the path helpers on plain strings and the file helpers on a real temporary folder. The
 * fixture builds a small tree afresh for each test and captures the log, because the tests also
 * pin which failures are logged and which are only returned.
 */
#include "common/files/file_helpers.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using Files = CustomFileHelpers;

TEST(InternalPath, CannotLeaveItsArea) {
    // Only a whole component of "." or ".." is refused; "..b", "..." and "a." are ordinary names.
    for (const StringRef path : {"/", "/a/b/", "/a/..b", "/...", "/a."}) {
        EXPECT_EQ(Files::isInternalPathValid(path), Error::ok) << path;
    }
    // The sv suffix keeps the length, so "/a\0b" arrives with all four characters instead of
    // ending at the NUL.
    for (const StringRef path :
         {""sv, "a/b"sv, "/a\\b"sv, "/a//b"sv, "/./b"sv, "/../b"sv, "/a/.."sv, "/."sv, "/a\0b"sv}) {
        EXPECT_EQ(Files::isInternalPathValid(path), Error::invalid_file_path) << path;
    }
}

TEST(InternalPath, ComesApartAtTheLastSlash) {
    // The directory keeps its slash, so directory and base name joined give the path again, also
    // for "file" with its empty directory.
    EXPECT_EQ(Files::getInternalDirName("/dir/file"), "/dir/");
    EXPECT_EQ(Files::getInternalBaseName("/dir/file"), "file");
    EXPECT_EQ(Files::getInternalDirName("file"), "");
    EXPECT_EQ(Files::getInternalBaseName("file"), "file");
    // One separator goes at most: the backslash is removed and the slash before it stays.
    EXPECT_EQ(Files::remove_trailing_dir_seperator("a/\\"), "a/");
    for (const StringRef name : {""sv, "a/b"sv, "a\\b"sv, "a\0"sv}) EXPECT_FALSE(Files::isFileNameOnly(name));
}

class FileHelpers : public testing::Test {
protected:
    // The two files hold 2 and 3 bytes, the sum of 5 that the tree size tests count on.
    FileHelpers() {
        fs::create_directories(at("tree/branch"));
        test::write_file(at("tree/file"), "12");
        test::write_file(at("tree/branch/file"), "345");
    }

    std::string at(StringRef name) const { return concat(folder.path().native(), '/', name); }

    const test::Temp_Folder folder;
    const test::Log_Capture log;
    // No test expects canceled, so a call that forgets to set the error is noticed.
    Error error = Error::canceled;
};

TEST_F(FileHelpers, OpeningTellsWhyItFailed) {
    // In order: a missing parent folder, a file that O_EXCL refuses to reuse, a file in the place
    // of a folder, and a name that is not valid UTF-8.
    const std::pair<StringRef, Error> cases[] = {{"missing/file", Error::file_not_found},
                                                 {"tree/file", Error::file_already_exists},
                                                 {"tree/file/below", Error::file_input_output_error},
                                                 {"\xFF", Error::invalid_file_name}};
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Files::openFile(at(name), O_WRONLY | O_CREAT | O_EXCL, 0600, error), -1);
        EXPECT_EQ(error, expected) << name;
    }
}

TEST_F(FileHelpers, ANameWithANulIsNotCutShort) {
    // Cut at the NUL, these names would be "tree/file", which exists, and "tree", which would be
    // deleted with all its content.
    EXPECT_FALSE(Files::fileExists(at("tree/file\0.txt"sv)));
    EXPECT_FALSE(Files::deleteFile(at("tree\0/file"sv)));
    EXPECT_TRUE(Files::directoryExists(at("tree")));
}

TEST_F(FileHelpers, ReadsSizeAndDate) {
    EXPECT_EQ(Files::getUnopenedFileSize(at("tree/file"), error), 2u);
    EXPECT_EQ(error, Error::ok);
    // A path below a file counts as not found here, whereas openFile reports an input/output error
    // for it.
    EXPECT_EQ(Files::getUnopenedFileSize(at("tree/file/below"), error), 0u);
    EXPECT_EQ(error, Error::file_not_found);

    // utimensat takes the access time first and the modification time second; the helper has to
    // return the second.
    const timespec times[] = {{1, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("tree/file").c_str(), times, 0), 0);
    EXPECT_EQ(Files::getUnopenedFileDateTime(at("tree/file"), error), 1'700'000'000u);
    EXPECT_EQ(error, Error::ok);
    EXPECT_EQ(Files::getUnopenedFileDateTime(at("tree"), error), 0u);
    EXPECT_EQ(error, Error::invalid_file_name);
    EXPECT_EQ(Files::getUnopenedFileDateTime(at("missing"), error), 0u);
    EXPECT_EQ(error, Error::file_not_found);
}

TEST_F(FileHelpers, ANamedPipeMakesNobodyWait) {
    // A plain open for reading would block until somebody opens the pipe for writing, which nobody
    // does here.
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    EXPECT_EQ(Files::getUnopenedFileSize(at("pipe"), error), 0u);
    EXPECT_FALSE(Files::fileExists(at("pipe")));
}

TEST_F(FileHelpers, CreatesOnePrivateDirectory) {
    // The backslash serves as a separator, so this creates "new" inside "tree".
    EXPECT_EQ(Files::createDirectory(at("tree\\new")), Error::ok);
    EXPECT_EQ(fs::status(at("tree/new")).permissions(), fs::perms::owner_all);
    // A folder that already exists is an everyday answer and is not logged. The three failures
    // below each leave one record, among them a file that has the wanted name.
    EXPECT_EQ(Files::createDirectory(at("tree/new")), Error::file_already_exists);
    EXPECT_TRUE(log.records().empty());

    EXPECT_EQ(Files::createDirectory(at("tree/file")), Error::file_input_output_error);
    EXPECT_EQ(Files::createDirectory(at("missing/new")), Error::file_input_output_error);
    EXPECT_EQ(Files::createDirectory(at("\xFF")), Error::invalid_file_path);
    EXPECT_EQ(log.records().size(), 3u);
}

TEST_F(FileHelpers, RenamesOverATargetAndDeletesWholeTrees) {
    EXPECT_TRUE(Files::renameFile(at("tree/branch/file"), at("tree/file")));
    EXPECT_EQ(test::read_file(at("tree/file")), "345");
    EXPECT_FALSE(Files::renameFile(at("missing"), at("tree/file")));
    EXPECT_TRUE(Files::deleteFile(at("tree")));
    EXPECT_FALSE(Files::deleteFile(at("tree")));
    EXPECT_TRUE(log.records().empty());
}

TEST_F(FileHelpers, TheSizeOfATreeFollowsLinksButNotInCircles) {
    // The link leads back to the top of the tree, whose files must still count once: 2 + 3 = 5.
    fs::create_directory_symlink(at("tree"), at("tree/branch/up"));
    EXPECT_EQ(Files::getRecursiveSize(error, at("tree")), 5u);
    // A second way to the branch that is no circle counts its file again: 5 + 3 = 8.
    fs::create_directory_symlink(at("tree/branch"), at("tree/twin"));
    EXPECT_EQ(Files::getRecursiveSize(error, at("tree")), 8u);
    EXPECT_EQ(error, Error::ok);
}

TEST_F(FileHelpers, AFailureAnywhereInATreeGivesNoSize) {
    // One broken link makes the whole sum fail; the 5 bytes that can be read are not returned as a
    // partial size.
    fs::create_symlink(at("missing"), at("tree/branch/broken"));
    const std::pair<StringRef, Error> cases[] = {{"tree", Error::file_input_output_error},
                                                 {"tree/file", Error::file_input_output_error},
                                                 {"missing", Error::file_not_found}};
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Files::getRecursiveSize(error, at(name)), 0u);
        EXPECT_EQ(error, expected) << name;
    }
    EXPECT_TRUE(log.contains("caught error getting recursive directory size for '" + at("tree") + "': "));
}

} // namespace
} // namespace com::zentravox
