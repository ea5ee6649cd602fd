#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/errors/error.hpp"

namespace com::zentravox::serverlib {
class FileManager;
}

namespace com::zentravox::server {

/// What a path is wanted for. The values are those that the host sees.
enum class File_Action : int {
    init_server,
    init_channel,
    upload,
    download,
    remove,
    create_directory,
    rename,
    file_list,
    file_info,
};

/// Where a file lies.
struct File_Location {
    /// Name and directory are both shorter than this, so that the host's buffers hold them.
    static constexpr std::size_t buffer_size = 512;

    std::string name;
    std::string directory{};
    bool log_action = false;
};

/// The library's file transfer, as a virtual server needs it. This base is that of a library without one.
class Server_File_Transfers {
public:
    virtual ~Server_File_Transfers() = default;

    /// Whether the library has a file manager. Once true it stays so, and only then is a server added.
    virtual bool is_enabled() const { return false; }

    /// What the commands about files work with. Null while there is none.
    virtual serverlib::FileManager* file_manager() const { return nullptr; }

    virtual void addVirtualServer(std::uint64_t /*serverID*/) {}
    virtual Error setVirtualServerBandwidthLimits(std::uint64_t /*serverID*/, std::uint64_t /*download*/,
                                                  std::uint64_t /*upload*/) {
        return Error::ok;
    }

    /// Ends the server's transfers. Called without the server lock.
    virtual void removeVirtualServer(std::uint64_t /*serverID*/) {}
};

} // namespace com::zentravox::server
