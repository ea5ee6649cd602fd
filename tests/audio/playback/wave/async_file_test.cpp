#include "audio/playback/wave/async_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <optional>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"

namespace com::zentravox::audio {
namespace {

using namespace test;

std::ptrdiff_t open_descriptors() {
    return std::distance(std::filesystem::directory_iterator("/dev/fd"), {});
}

class Async_File : public testing::Test {
protected:
    Async_File() {
        write_file(path, "0123456789");
        file.emplace(io, path);
    }

    /// Posts what was read, or "failed", and then goes on with `then`.
    AsyncFile::Read_Result read(
        std::uint64_t offset, std::uint32_t bytes, std::function<void()> then = [] {}) {
        return file->read(offset, bytes, std::make_shared<AsyncBuffer<20>>(),
                          [this, then](bool success, std::uint32_t count, const auto& buffer) {
                              results.post(success ? std::string(text_of(buffer->bytes().first(count))) : "failed");
                              then();
                          });
    }

    Temp_Folder folder;
    const std::string path = folder / "digits";
    Mailbox<std::string> results;
    ASyncFileIOThread io;
    std::optional<AsyncFile> file;
};

TEST_F(Async_File, a_completion_may_place_the_next_read_but_not_two) {
    read(2, 3, [&] {
        EXPECT_EQ(read(9, 1), AsyncFile::IO_STARTED);
        EXPECT_EQ(read(0, 1), AsyncFile::IO_WASBUSY);
    });
    EXPECT_EQ(results.next(), "234");
    EXPECT_EQ(results.next(), "9");
}

TEST_F(Async_File, a_read_past_the_end_fails) {
    read(8, 3);
    EXPECT_EQ(results.next(), "failed");
    read(0, 0);
    EXPECT_EQ(results.next(), "");
}

TEST_F(Async_File, a_file_that_cannot_seek_refuses_the_read) {
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    file.emplace(io, pipe);
    EXPECT_EQ(read(0, 1), AsyncFile::IO_FAILED);
}

TEST_F(Async_File, a_missing_file_is_logged) {
    const Log_Capture log;
    EXPECT_FALSE(AsyncFile(io, path + "x").is_open());
    EXPECT_TRUE(log.contains("Could not open file " + path + "x (error: No such file or directory)"));
}

TEST_F(Async_File, can_be_closed_from_its_own_completion_which_cancels_the_next) {
    const auto before = open_descriptors();
    std::promise<void> placed;
    read(0, 1, [&, ready = placed.get_future().share()] {
        ready.wait();
        read(1, 1);
        file.reset();
        results.post("closed");
    });
    placed.set_value();
    EXPECT_EQ(results.next(), "0");
    EXPECT_EQ(results.next(), "closed");
    EXPECT_TRUE(eventually([&] { return open_descriptors() == before - 1; }));
    EXPECT_TRUE(results.empty());
}

TEST_F(Async_File, no_completion_runs_once_closing_has_returned) {
    std::atomic<int> open_round = 0;
    for (int round = 1; round <= 500; ++round) {
        file.emplace(io, path);
        open_round = round;
        read(0, 10, [&, round] { EXPECT_EQ(open_round, round); });
        if (round % 2 == 0) std::this_thread::yield();
        file.reset();
        open_round = 0;
    }
}

} // namespace
} // namespace com::zentravox::audio
