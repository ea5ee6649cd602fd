#pragma once

#include <memory>
#include <optional>
#include <string>

#include <zentravox/server_callbacks.h>

#include "crypto_backend/cryptlib.hpp"
#include "server/api/log_sinks.hpp"
#include "server/manager/virtual_server_manager.hpp"
#include "server/net/udp_server.hpp"

namespace com::zentravox::server {

class Revocation_Updates;

/// All that the running library owns. The host starts and stops it while no other thread of its own calls.
class ServerLibPrivate {
public:
    /// After a failure, which is logged, the library is stopped.
    static Error start(const ServerLibFunctions& functions, int log_sinks, const std::string& log_folder);
    static void stop();

    /// Null while the library is stopped or starting.
    static ServerLibPrivate* instance();

    ~ServerLibPrivate();

    VirtualServerManager& manager() { return *m_manager; }

private:
    ServerLibPrivate();

    void start_services(const ServerLibFunctions& functions);
    void start_crypto();
    void start_sockets(const ServerLibFunctions& functions);
    void start_manager(const ServerLibFunctions& functions);

    Log_Sinks m_log_sinks; ///< First, so that it outlasts every thread.
    std::optional<zentravox3::voxnative_crypto::Cryptlib> m_cryptlib;
    std::optional<net::UDPServer> m_udp;
    std::optional<VirtualServerManager> m_manager;
    std::unique_ptr<Revocation_Updates> m_revocation;
};

} // namespace com::zentravox::server
