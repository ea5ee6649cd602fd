#pragma once

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/filetransfer/file_manager.hpp"
#include "support/manual_clock.hpp"
#include "support/tcp_peer.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::serverlib {

/// A file manager whose clients are raw sockets, and whose time stands still.
class Server_Transfers : public testing::Test {
protected:
    using End = test::Tcp_Peer::End;

    enum class Mode { create, overwrite, resume };

    struct Started {
        std::uint16_t id;
        std::string key;
        commonlib::File_Transfer_Mutable_Info info;
    };

    Server_Transfers() {
        EXPECT_FALSE(start_error);
        manager.addVirtualServer(1);
    }

    Transfer_Request request(const std::string& name, Transfer_Owner owner = {1, 5}) {
        std::string key = std::to_string(++keys_made);
        key.resize(commonlib::transfer_key_length, 'k');
        return {.owner = owner,
                .client_address = "127.0.0.1",
                .client_transfer_id = 4096,
                .local_folder = folder / "",
                .file_name = name,
                .key = key,
                .onStarted = [this, key](const auto& file, const auto& info) {
                    starts.post({file->transfer_id, key, info});
                }};
    }

    Error ask_upload(const std::string& name, std::uint64_t size, Mode mode = Mode::create) {
        return manager.initUpload(request(name), size, mode == Mode::overwrite, mode == Mode::resume);
    }

    Started upload(const std::string& name, std::uint64_t size, Mode mode = Mode::create) {
        EXPECT_FALSE(ask_upload(name, size, mode));
        return starts.next().value();
    }

    Started download(const std::string& name, std::uint64_t position = 0) {
        EXPECT_FALSE(manager.initDownload(request(name), position));
        return starts.next().value();
    }

    test::Tcp_Peer connect(const std::string& first_bytes = {}, const char* from = "127.0.0.1") const {
        auto peer = test::Tcp_Peer::connect_to(manager.listenEndpoints().port, from);
        peer.send(first_bytes);
        return peer;
    }

    void await_bytes(const Started& transfer, std::uint64_t count) const {
        ASSERT_TRUE(
            test::eventually([&] { return manager.getTransfer(1, transfer.id)->progress.transferred >= count; }));
    }

    Transfer_Status_Event ending() { return events.next().value(); }

    test::Temp_Folder folder;
    test::Manual_Clock clock;
    test::Mailbox<Started> starts;
    test::Mailbox<Transfer_Status_Event> events;
    unsigned keys_made = 0;
    Error start_error;
    FileManager manager{
        [this](const Transfer_Status_Event& event) { events.post(event); }, {"127.0.0.1"}, 0, start_error, clock};
};

} // namespace com::zentravox::serverlib
