/*
 * Sets up file transfers between one user and one server, all within a temporary folder. The
 * members' order is the order of starting: the server library, its file manager, the client
 * library, the virtual server, then the user who connects to it. They end in reverse, with the
 * folder last. A test begins a transfer, keeps its ID and passes that on to wait for the end.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {

/// Both libraries with file transfer, a virtual server, and a user whose files are in `local`.
struct File_Serving_System {
    enum Mode { create, overwrite, resume };

    struct Limits {
        std::uint64_t receive;
        std::uint64_t send;
    };

    explicit File_Serving_System(const ServerLibFunctions& callbacks = {}, Limits limits = {UINT64_MAX, UINT64_MAX},
                                 const std::vector<Creation_Setting>& server_settings = {})
        : server_library(callbacks), base(enable_files(limits)), server(32, "127.0.0.1", server_settings) {
        std::filesystem::create_directory(local);
    }

    // Server 1 and channel 2 give `virtualserver_1/channel_2` below `base`.
    std::filesystem::path folder_of(std::uint64_t server_id, std::uint64_t channel_id) const {
        return base / ("virtualserver_" + std::to_string(server_id)) / ("channel_" + std::to_string(channel_id));
    }

    /// These two give the transfer's ID.
    std::uint16_t upload(const std::string& path, Mode mode = create) const {
        return begin(zvxclient_sendFile, ann, path, mode);
    }
    std::uint16_t download(const std::string& path, Mode mode = create) const {
        return begin(zvxclient_requestFile, ann, path, mode);
    }

    std::uint16_t begin(auto function, const User& user, const std::string& path, Mode mode = create) const {
        std::uint16_t id = 0;
        // The mode becomes two flags: `create` clears both, and the other modes set one each.
        must(function(user.handler(), user.channel(), "", path.c_str(), mode == overwrite, mode == resume,
                      local.c_str(), &id, nullptr));
        return id;
    }

    /// Waits for the end of a transfer, and gives its status.
    std::uint64_t ending(std::uint16_t transfer) const {
        // The pattern fixes argument 0, the transfer's ID, and argument 1 is the status.
        return ann.await("onFileTransferStatusEvent", {transfer}).number(1);
    }

    const Temp_Folder folder;
    const std::filesystem::path local = folder / "local";
    Server_Library server_library;
    // Its initializer switches file transfer on, so it must stay after `server_library` and before
    // `server`.
    const std::filesystem::path base;
    Client_Library client_library;
    Server server;
    const std::uint64_t channel = server.default_channel();
    const std::filesystem::path remote = folder_of(server.id(), channel);
    User ann{"Ann", server};

private:
    // Runs while the object is still being built, so it may use only members declared before
    // `base`.
    std::filesystem::path enable_files(Limits limits) const {
        const char* loopback[] = {"127.0.0.1", nullptr};
        must(zvxserver_enableFileManager((folder / "files").c_str(), loopback, 0, limits.receive, limits.send));
        return folder / "files";
    }
};

} // namespace com::zentravox::test
