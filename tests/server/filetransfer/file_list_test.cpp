#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/filetransfer/file_list_manager.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::serverlib {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(File_List, HoldsWhatCanBeExamined) {
    const test::Temp_Folder folder;
    test::write_file(folder / "a", "abc");
    const utimbuf times{.actime = 0, .modtime = 1700000000};
    ASSERT_EQ(utime((folder / "a").c_str(), &times), 0);
    fs::create_directories(folder / "sub/below");
    fs::create_symlink("sub", folder / "link");
    fs::create_symlink("nowhere", folder / "dangling");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);

    const test::Log_Capture log;
    Error error = Error::undefined_error;
    EXPECT_THAT(
        FileListManager::getFileList(folder.path(), error),
        UnorderedElementsAre(FieldsAre("a", 3, 1, 1700000000), FieldsAre("sub", 0, 0, _), FieldsAre("link", 0, 0, _)));
    EXPECT_FALSE(error);
    EXPECT_TRUE(log.contains("error getting filelist(last_write_time) for 'dangling': "));
    EXPECT_TRUE(log.contains("error getting filesize(last_write_time) for 'pipe': "));
}

TEST(File_List, SaysWhyAFolderCannotBeListed) {
    const test::Temp_Folder folder;
    test::write_file(folder / "file", "");
    fs::create_directory(folder / "empty");
    fs::create_symlink("loop", folder / "loop");
    const std::pair<const char*, Error> cases[] = {{"empty", Error::ok},
                                                   {"missing", Error::file_not_found},
                                                   {"file", Error::file_input_output_error},
                                                   {"loop", Error::file_input_output_error}};
    for (const auto& [name, expected] : cases) {
        Error error;
        EXPECT_THAT(FileListManager::getFileList(folder / name, error), IsEmpty());
        EXPECT_EQ(error, expected) << name;
    }
}

} // namespace
} // namespace com::zentravox::serverlib
