#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/threads/io_thread.hpp"
#include "common/time/periodic_timer.hpp"
#include "server/host/event_interface.hpp"
#include "server/host/host_permissions.hpp"
#include "server/manager/creation_params.hpp"
#include "server/manager/file_transfer_service.hpp"
#include "server/manager/pending_connection_limiter.hpp"
#include "server/manager/server_registry.hpp"
#include "server/net/packet_limiter.hpp"
#include "server/virtual_server/commands/server_parser.hpp"
#include "server/virtual_server/version_verifier.hpp"
#include "server/virtual_server/virtual_server_base.hpp"

namespace com::zentravox::server {

namespace net {
class UDPServer;
}

class VoiceStreamer;

/// Creates, ticks and stops the library's virtual servers, and owns what they share. Any thread may call it.
class VirtualServerManager final : private PeriodicTimedTimer {
public:
    /// @param udp          Must outlive the manager.
    /// @param certificate  Issues the keys of every server's handshakes.
    VirtualServerManager(net::UDPServer& udp, std::unique_ptr<ServerLibEventInterface> events,
                         std::unique_ptr<ServerLibCallbackInterface> callbacks,
                         zentravox3::certificates::Certificate_Data certificate, bool web_clients);
    ~VirtualServerManager() override;

    /// Stops all servers and threads, after which only log records reach the host. The manager goes on answering,
    /// because the callbacks of the stop may use it. Not from a callback.
    void shut_down();

    /// Starts a server. `serverID` is written on success.
    Error addServer(ZVXVirtualServerCreationParams params, Password_Form passwords, std::uint64_t& serverID);

    /// The server is unknown at once. Never wait in a callback.
    /// @param message  What its clients are told; empty for the usual text.
    Error stopServer(std::uint64_t serverID, bool wait, std::string message = {});

    /// They stop side by side. Waiting includes the stops that had begun before.
    void stopAllServers(bool wait);

    std::shared_ptr<VirtualServerBase> findServer(std::uint64_t serverID) const {
        return m_registry.findServer(serverID);
    }
    std::vector<std::uint64_t> getServerList() const { return m_registry.getServerList(); }

    ServerLibEventInterface& eventSink() const { return *m_events; }
    ServerLibCallbackInterface& callbackInterface() const { return *m_callbacks; }

    Error disableClientCommand(int group) { return m_parser.disableClientCommand(group); }

    /// Only the servers that are added afterwards transfer files.
    Error enableFileManager(const File_Transfer_Settings& settings) { return m_file_transfers.enable(settings); }

private:
    void onTimerEvent(std::uint64_t now) override;

    Variables initial_properties(const ZVXVirtualServerCreationParams& params) const;
    std::shared_ptr<VirtualServerBase> make_server(const ZVXVirtualServerCreationParams& params);
    Error start_and_register(const std::shared_ptr<VirtualServerBase>& server, Start_Options options);

    net::UDPServer& m_udp;
    const std::unique_ptr<ServerLibEventInterface> m_events;
    const std::unique_ptr<ServerLibCallbackInterface> m_callbacks;
    const zentravox3::certificates::Certificate_Data m_certificate;
    const Variables m_default_properties;

    Io_Thread m_io{"zvx commands"};
    const std::unique_ptr<VoiceStreamer> m_voice_streamer; ///< Null unless the host wants voice.
    File_Transfer_Service m_file_transfers;
    ClientVersionSignVerifier m_version_verifier;
    const Server_Services m_services;

    Pending_Connection_Limiter m_pending_limiter;
    Server_Registry m_registry;
    ServerParser m_parser{m_registry};
    net::PacketLimiter m_packet_limiter; ///< Ends first: its thread logs, and the host's log callback may call us.
};

} // namespace com::zentravox::server
