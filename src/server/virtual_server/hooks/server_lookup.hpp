#pragma once

#include <cstdint>
#include <memory>

namespace com::zentravox::server {

class VirtualServerBase;

/// The running virtual servers, by ID.
class Server_Lookup {
public:
    /// Null for a server that does not run. Any thread may call this.
    virtual std::shared_ptr<VirtualServerBase> findServer(std::uint64_t serverID) const = 0;

protected:
    ~Server_Lookup() = default;
};

} // namespace com::zentravox::server
