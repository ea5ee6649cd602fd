#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_content.hpp"
#include "support/wait.hpp"
#include "system/endurance/relay.hpp"
#include "system/rig/file_serving_system.hpp"

namespace com::zentravox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t size = 60'000;

/// Its host stores uploads under names of its own, so it cannot answer what the client asks about them by their
/// names; and it reads them at its lowest rate. Its user is 200 ms away from it.
class Uploads_To_A_Renaming_Server : public testing::Test, public File_Serving_System {
protected:
    Uploads_To_A_Renaming_Server()
        : File_Serving_System({.onTransformFilePath = rename_uploads}, {UINT64_MAX, UINT64_MAX},
                              {{VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH, 5760}}) {}

    static unsigned rename_uploads(std::uint64_t, std::uint16_t, const ServerLibTransformFilePathRequest* request,
                                   ServerLibTransformFilePathResult* result) {
        if (request->action == FT_UPLOAD)
            std::snprintf(result->transformedFileName, request->nameBufferSize, "/stored%s", request->filename + 1);
        return ERROR_ok;
    }

    Relay path{server.port(), {.delay = 100ms}};
    User bob{"Bob", path.port()};
};

/// The host asks all the while about a file as large as the uploads, with no return code, so that nothing of the
/// server replies to it; and it hears every answer, while each upload completes only once the server has all of it.
TEST_F(Uploads_To_A_Renaming_Server, CompleteOnlyWhenStoredWhileEveryAnswerToTheHostReachesIt) {
    const std::string content = file_content(size);
    write_file(remote / "other", content);
    std::map<std::uint16_t, std::string> uploads;
    for (const std::string name : {"file0", "file1"}) {
        write_file(local / name, content);
        uploads.emplace(begin(zvxclient_sendFile, bob, name), "stored" + name);
    }

    int asked = 0, answered = 0;
    std::map<std::uint16_t, std::uint64_t> endings;
    std::map<std::uint16_t, std::uintmax_t> stored_at_end;
    const auto hear = [&] {
        for (const Event& event : bob.events().take_all()) {
            if (event.name == "onFileInfoEvent") ++answered;
            if (event.name != "onFileTransferStatusEvent") continue;
            const auto id = static_cast<std::uint16_t>(event.number(0));
            endings[id] = event.number(1);
            std::error_code missing;
            stored_at_end[id] = fs::file_size(remote / uploads.at(id), missing);
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + patience + 30s;
    while (endings.size() < uploads.size() && std::chrono::steady_clock::now() < deadline) {
        const char* return_code = asked % 2 == 0 ? nullptr : "";
        ASSERT_EQ(zvxclient_requestFileInfo(bob.handler(), channel, "", "/other", return_code), ERROR_ok);
        ++asked;
        std::this_thread::sleep_for(100ms);
        hear();
    }
    EXPECT_TRUE(eventually([&] { return hear(), answered >= asked; }));
    EXPECT_EQ(answered, asked);
    for (const auto& [id, name] : uploads) {
        EXPECT_EQ(endings[id], ERROR_file_transfer_complete) << name;
        EXPECT_EQ(stored_at_end[id], size) << name;
        EXPECT_TRUE(read_file(remote / name) == content) << name;
    }
}

/// An older file of the same size has the name that the client asks about, while the upload goes elsewhere: that the
/// file is whole from the first answer does not show that the upload is.
TEST_F(Uploads_To_A_Renaming_Server, CompleteOnlyWhenStoredWhileAnOlderFileOfTheirSizeHasTheirName) {
    const std::string content = file_content(size);
    write_file(remote / "file0", std::string(content.rbegin(), content.rend()));
    write_file(local / "file0", content);
    const std::uint16_t id = begin(zvxclient_sendFile, bob, "file0");

    std::optional<std::uint64_t> ending;
    std::uintmax_t stored_at_end = 0;
    EXPECT_TRUE(eventually([&] {
        for (const Event& event : bob.events().take_all()) {
            if (event.name != "onFileTransferStatusEvent" || event.number(0) != id) continue;
            ending = event.number(1);
            std::error_code missing;
            stored_at_end = fs::file_size(remote / "storedfile0", missing);
        }
        return ending.has_value();
    }));
    EXPECT_EQ(ending, ERROR_file_transfer_complete);
    EXPECT_EQ(stored_at_end, size);
    EXPECT_TRUE(read_file(remote / "storedfile0") == content);
}

} // namespace
} // namespace com::zentravox::test
