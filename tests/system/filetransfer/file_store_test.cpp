/*
 * Manages the files of a channel through client requests, while the host's callbacks allow or
 * refuse by path. The fixture hands the callback table to the file serving system, and its tests
 * check the returned codes, the events and what then lies on disk. The last test does without the
 * fixture, because it has to begin before the server library is initialized.
 */
#include <array>
#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/tcp_peer.hpp"
#include "system/rig/file_serving_system.hpp"

namespace com::zentravox::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::Pair;

/// A code that the library has no reason to give by itself.
constexpr auto refusal = ERROR_file_transfer_channel_quota_exceeded;

/// The host refuses whatever concerns a path with "secret" in it, and stores "/alias" as "/real".
unsigned judge(std::string_view path) {
    return path.find("secret") == path.npos ? ERROR_ok : refusal;
}

// Where a request has several names, judge sees the last one, so a test must put the path to be
// refused at the end. That needs a count of at least 1.
constexpr ServerLibFunctions host{
    .permFileTransferInitUpload = [](auto, auto, auto* request) { return judge(request->filename); },
    .permFileTransferInitDownload = [](auto, auto, auto* request) { return judge(request->filename); },
    .permFileTransferGetFileInfo = [](auto, auto,
                                      auto* request) { return judge(request->files[request->count - 1].name); },
    .permFileTransferGetFileList = [](auto, auto, auto* request) { return judge(request->path); },
    .permFileTransferDeleteFile = [](auto, auto, auto* request) { return judge(request->names[request->count - 1]); },
    .permFileTransferCreateDirectory = [](auto, auto, auto* request) { return judge(request->dirname); },
    .permFileTransferRenameFile = [](auto, auto, auto* request) { return judge(request->oldName); },
    .onTransformFilePath = [](auto, auto, auto* request, auto* result) -> unsigned {
        // The name is a C string, so it is compared through a string_view; a bare == would compare
        // addresses.
        if (request->filename == std::string_view("/alias"))
            std::snprintf(result->transformedFileName, request->nameBufferSize, "/real");
        // This path has no "secret" in it, so judge lets it pass and the refusal can come from
        // this callback alone.
        return request->filename == std::string_view("/hidden") ? refusal : ERROR_ok;
    },
};

class File_Store : public testing::Test, public File_Serving_System {
protected:
    File_Store() : File_Serving_System(host) {}

    // The list is taken by value because a null pointer must be added to mark its end.
    unsigned remove(std::vector<const char*> names) {
        names.push_back(nullptr);
        return ann.request(zvxclient_requestDeleteFile, channel, "", names.data());
    }

    // Target channel 0 with no password leaves the file in its own channel.
    unsigned rename(const char* from, const char* to) {
        return ann.request(zvxclient_requestRenameFile, channel, "", 0, nullptr, from, to);
    }
};

TEST_F(File_Store, IsListedDescribedAndRearranged) {
    // The file exists as "real" but is asked about as "/alias". The size of 5 in the answer shows
    // that the host's new name was used on disk.
    write_file(remote / "real", "12345");
    EXPECT_EQ(ann.request(zvxclient_requestFileInfo, channel, "", "/alias"), ERROR_ok);
    ann.await("onFileInfoEvent", {channel, "/real", 5});
    EXPECT_EQ(ann.request(zvxclient_requestCreateDirectory, channel, "", "/my docs"), ERROR_ok);
    // An empty folder is answered with a code of its own, not with ERROR_ok and an empty list.
    EXPECT_EQ(ann.request(zvxclient_requestFileList, channel, "", "/my docs"), ERROR_database_empty_result_set);
    EXPECT_EQ(ann.request(zvxclient_requestFileList, channel, "", "/"), ERROR_ok);
    // The last number tells a file, 1, from a folder, 0.
    ann.await("onFileListEvent", {channel, "/", "real", 5, any, 1});
    ann.await("onFileListEvent", {channel, "/", "my docs", 0, any, 0});
    ann.await("onFileListFinishedEvent", {channel, "/"});

    EXPECT_EQ(rename("/real", "/my docs/a|b"), ERROR_ok);
    EXPECT_THAT(read_tree(remote), ElementsAre(Pair("my docs", "/"), Pair("my docs/a|b", "12345")));
    // The file is named before its folder, which is empty once the file is gone.
    EXPECT_EQ(remove({"/my docs/a|b", "/my docs"}), ERROR_ok);
    EXPECT_TRUE(fs::is_empty(remote));
}

TEST_F(File_Store, OfAChannelWithAPasswordNeedsIt) {
    const std::uint64_t vault = server.create_channel("Vault", {{CHANNEL_PASSWORD, "sesame"}});
    write_file(local / "file", "12345");
    std::uint16_t id = 0;
    // The call itself succeeds despite the wrong password; the refusal arrives as the end of the
    // transfer.
    must(zvxclient_sendFile(ann.handler(), vault, "guess", "file", 0, 0, local.c_str(), &id, nullptr));
    EXPECT_EQ(ending(id), ERROR_invalid_channel_password);

    write_file(remote / "moved", "678");
    EXPECT_EQ(ann.request(zvxclient_requestRenameFile, channel, "", vault, nullptr, "/moved", "/moved"),
              ERROR_invalid_channel_password);
    EXPECT_EQ(ann.request(zvxclient_requestRenameFile, channel, "", vault, "sesame", "/moved", "/moved"), ERROR_ok);
    // The buffer with the password is gone when this statement ends, while the transfer goes on,
    // so the pointer must not be needed after the call. That the file is found in the vault also
    // shows that the rename moved it there.
    must(zvxclient_requestFile(ann.handler(), vault, std::string("sesame").c_str(), "/moved", 0, 0, local.c_str(), &id,
                               nullptr));
    EXPECT_EQ(ending(id), ERROR_file_transfer_complete);
    EXPECT_EQ(read_file(local / "moved"), "678");
}

TEST_F(File_Store, EveryQuestionCanRefuseAndThenBothTreesStayAsTheyWere) {
    for (const fs::path& side : {local, remote}) {
        // Each file holds the path of its own side, so a copy in either direction would change the
        // tree.
        write_file(side / "secret", side.string());
        write_file(side / "plain", side.string());
    }
    const auto before = read_tree(folder.path());
    EXPECT_EQ(ending(upload("/secret", overwrite)), refusal);
    EXPECT_EQ(ending(download("/secret", overwrite)), refusal);
    // There is no local file of this name, so a refused download that left even an empty one would
    // show in the tree.
    EXPECT_EQ(ending(download("/another secret")), refusal);
    EXPECT_EQ(ann.request(zvxclient_requestFileInfo, channel, "", "/secret"), refusal);
    EXPECT_EQ(ann.request(zvxclient_requestFileList, channel, "", "/secret"), refusal);
    // The first name alone would be allowed, yet it must survive: one refusal stops the whole
    // request.
    EXPECT_EQ(remove({"/plain", "/secret"}), refusal);
    EXPECT_EQ(ann.request(zvxclient_requestCreateDirectory, channel, "", "/secrets"), refusal);
    EXPECT_EQ(rename("/secret", "/known"), refusal);
    EXPECT_EQ(rename("/plain", "/secret"), refusal);
    EXPECT_EQ(rename("/plain", "/hidden"), refusal);

    // From here on the host has no objection, and the library itself finds the fault.
    EXPECT_EQ(rename("/missing", "/plain"), ERROR_file_input_output_error);
    EXPECT_EQ(ending(upload("/plain")), ERROR_file_already_exists);
    EXPECT_EQ(ending(download("/missing")), ERROR_invalid_file_path);
    EXPECT_EQ(ending(download("/../plain", overwrite)), ERROR_invalid_file_path);
    // The array holds nothing but the closing null pointer, so no file is named.
    EXPECT_EQ(ann.request(zvxclient_requestDeleteFile, channel, "", std::array<const char*, 1>{}.data()),
              ERROR_parameter_not_found);
    EXPECT_EQ(read_tree(folder.path()), before);
}

TEST(Enabling_File_Transfer, CanBeTriedAgainAfterAFailure) {
    const Temp_Folder folder;
    const auto enable = [&](const char* base, const char* address, int port) {
        const char* addresses[] = {address, nullptr};
        return zvxserver_enableFileManager((folder / base).c_str(), addresses, port, UINT64_MAX, UINT64_MAX);
    };
    EXPECT_EQ(enable("files", "127.0.0.1", 0), ERROR_server_library_not_initialized);
    EXPECT_EQ(zvxclient_sendFile(1, 1, "", nullptr, 0, 0, "", nullptr, nullptr), ERROR_invalid_file_name);

    const Server_Library library;
    const Tcp_Peer occupant = Tcp_Peer::listening();
    EXPECT_EQ(enable("no/such/folder", "127.0.0.1", 0), ERROR_file_input_output_error);
    EXPECT_EQ(enable("files", "no address", 0), ERROR_invalid_parameter);
    // One more than 65535, the highest port there is.
    EXPECT_EQ(enable("files", "127.0.0.1", 65536), ERROR_invalid_parameter);
    EXPECT_EQ(enable("files", "127.0.0.1", occupant.port()), ERROR_no_network_port_available);
    EXPECT_EQ(enable("files", "127.0.0.1", 0), ERROR_ok);
    // A second call gets a different code and changes nothing: the file base below is still in
    // "files".
    EXPECT_EQ(enable("other", "127.0.0.1", 0), ERROR_ok_0x0003);

    const Server server;
    EXPECT_EQ(server.get(zvxserver_getVirtualServerVariableAsString, VIRTUALSERVER_FILEBASE),
              folder / "files/virtualserver_1");
}

} // namespace
} // namespace com::zentravox::test
