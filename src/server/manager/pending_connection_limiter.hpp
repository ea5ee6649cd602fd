#pragma once

#include "common/net/sc_body.hpp"
#include "server/virtual_server/status_registry.hpp"

namespace com::zentravox::server {

/// Admits any number of connections, but only to a server that is online.
class Pending_Connection_Limiter final : public SCBody_Pending_Connection_Limiter {
public:
    bool allowNewConnection(const ZV_Endpoint_Both&, int, std::uint64_t serverID) override {
        return VirtualServerStatus::get(serverID) == VirtualServerStatus::online;
    }
    void addPendingConnection(const ZV_Endpoint_Both&) override {}
    void removePendingConnection(const ZV_Endpoint_Both&) override {}
};

} // namespace com::zentravox::server
