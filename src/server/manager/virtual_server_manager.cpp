/*
 * Creates, ticks and stops the virtual servers, and owns the services they share. A new server
 * passes through validation, ID reservation, construction, start and registration, in that order,
 * and a failure on the way gives the ID back. Stops run through the registry, on threads of their
 * own. A timer drives the periodic work of the servers every 100 ms and delivers the file transfer
 * events.
 */
#include "server/manager/virtual_server_manager.hpp"

#include <chrono>
#include <mutex>
#include <utility>

#include "base/scope_exit.hpp"
#include "common/encryption/crypt.hpp"
#include "common/text/string_helper.hpp"
#include "common/time/custom_timing.hpp"
#include "log/log.hpp"
#include "server/host/voice_streamer.hpp"
#include "server/keys/server_keys.hpp"
#include "server/net/server_packet_handler.hpp"
#include "server/virtual_server/server_validation.hpp"
#include "server/virtual_server/status_registry.hpp"

namespace com::zentravox::server {
namespace {

constexpr Log_Channel logger{"VirtualSvrMgr"};

constexpr std::uint32_t tick_period_ms = 100;
constexpr std::size_t io_thread_count = 5;
constexpr std::chrono::seconds slow_stop{10};

Variables make_default_properties() {
    Variables properties(registeredVirtualServerVariables());
    properties.setVariableAsString(VIRTUALSERVER_WELCOMEMESSAGE, "Zentravox SDK Server");
    properties.setVariableAsUInt(VIRTUALSERVER_MAXCLIENTS, ZVXVirtualServerCreationParams::default_max_clients);
    return properties;
}

std::vector<std::string> split_addresses(const std::string& addresses) {
    return StringHelper::split(addresses.empty() ? default_address_text() : addresses, ',', " \t");
}

} // namespace

VirtualServerManager::VirtualServerManager(net::UDPServer& udp, std::unique_ptr<ServerLibEventInterface> events,
                                           std::unique_ptr<ServerLibCallbackInterface> callbacks,
                                           zentravox3::certificates::Certificate_Data certificate, bool web_clients)
    : PeriodicTimedTimer(tick_period_ms, "VirtualServerManager"),
      m_udp(udp),
      m_events(std::move(events)),
      m_callbacks(std::move(callbacks)),
      m_certificate(std::move(certificate)),
      m_default_properties(make_default_properties()),
      m_voice_streamer(eventSink().isVoiceDataWanted() ? std::make_unique<VoiceStreamer>(eventSink()) : nullptr),
      m_version_verifier(keys::version_verification_key()),
      m_services{m_io.context(), eventSink(), callbackInterface(), m_file_transfers, m_version_verifier, web_clients} {
    // Threads start only here, when all members exist, since their work reaches the services and
    // the servers. The timer comes last because its event uses the registry and the file
    // transfers. Without a wish for voice data there is no streamer, and servers get no decode
    // manager.
    m_io.start(io_thread_count);
    if (m_voice_streamer) m_voice_streamer->start();
    insertTimerEvent();
}

VirtualServerManager::~VirtualServerManager() {
    shut_down();
}

// The order matters. Closing the registry first keeps a concurrent `addServer` from slipping in a
// server after the list is read. The servers stop next, while the services they use still run. The
// voice streamer goes last, because no packet may follow its stop.
void VirtualServerManager::shut_down() {
    m_registry.close();
    stopAllServers(/*wait*/ true);
    removeTimerEvent();
    m_file_transfers.stop();
    m_io.stop();
    if (m_voice_streamer) m_voice_streamer->stop();
}

Error VirtualServerManager::addServer(ZVXVirtualServerCreationParams params, Password_Form passwords,
                                      std::uint64_t& serverID) {
    if (auto error = validateVirtualServerVariables(params.properties)) return error;
    // From here on `params.server_id` holds the real ID, also where the host passed 0.
    // `make_server` and `initial_properties` rely on that.
    if (auto error = m_registry.reserve(params.server_id)) return error;

    const auto server = make_server(params);
    if (auto error = start_and_register(server, {std::move(params.channels), passwords, m_certificate,
                                                 std::move(params.key_pair), params.max_clients})) {
        logger.error("addServer() failed to start VirtualServer, error: ", error.message());
        // The server may have started and then met a closed registry, so that no other stop would
        // reach it. This stop also frees the ID. The caller's `serverID` is written only on
        // success.
        server->stop();
        return error;
    }
    serverID = params.server_id;
    logger.info("addServer() VirtualServer(", serverID, ") started");
    return Error::ok;
}

// Builds the properties in layers: the defaults, then the host's values, then those that the host
// cannot choose, such as creation time, version and port, which must therefore come last.
Variables VirtualServerManager::initial_properties(const ZVXVirtualServerCreationParams& params) const {
    Variables properties = m_default_properties;
    properties.updateVariables(params.properties, vf_all);
    // A default counts as a value only once it is set.
    properties.setVariableAsString(VIRTUALSERVER_NAME, properties.getVariableAsString(VIRTUALSERVER_NAME));
    properties.setVariableAsUInt64(VIRTUALSERVER_CREATED, DateTimeHelper::getTimestamp());
    properties.setVariableAsString(VIRTUALSERVER_PLATFORM, Crypt::getVersionPlatform());
    properties.setVariableAsString(VIRTUALSERVER_VERSION, Crypt::getFullVersionString());
    properties.setVariableAsInt(VIRTUALSERVER_PORT, params.port);
    // The folder is fixed at creation: enabling file transfers later does not change it here. With
    // base "files" and ID 3 the property becomes "files/virtualserver_3".
    const std::string base =
        m_file_transfers.file_base().value_or(m_default_properties.getVariableAsString(VIRTUALSERVER_FILEBASE));
    properties.setVariableAsString(VIRTUALSERVER_FILEBASE, concat(base, "/virtualserver_", params.server_id));
    return properties;
}

std::shared_ptr<VirtualServerBase> VirtualServerManager::make_server(const ZVXVirtualServerCreationParams& params) {
    // Once there is a server, its stop frees the ID.
    Scope_Exit free_id([&] { VirtualServerStatus::erase(params.server_id); });
    auto transport =
        std::make_unique<net::Server_Packet_Handler>(m_udp, m_parser, m_pending_limiter, m_packet_limiter,
                                                     params.server_id, split_addresses(params.addresses), params.port);
    auto* server = new VirtualServerBase(m_services, params.server_id, initial_properties(params), params.port,
                                         std::move(transport));
    // Released before the `shared_ptr` is made: if that fails, it runs the deleter on the server,
    // and the ID must not be freed twice.
    free_id.release();
    return {server, destroyVirtualServer};
}

Error VirtualServerManager::start_and_register(const std::shared_ptr<VirtualServerBase>& server,
                                               Start_Options options) {
    if (m_voice_streamer) server->setDecodeManager(&m_voice_streamer->decoders());

    // The first login waits for this lock, and so its callbacks find the server.
    const std::lock_guard lock(server->lock());
    if (auto error = server->start(std::move(options))) return error;
    // Registration takes the registry's lock under the server's, the order that the registry asks
    // for. It fails only once shutdown has closed the registry.
    return m_registry.add(server) ? Error::ok : Error::server_library_not_initialized;
}

// The server has left the registry by the time this returns, even without a wait. Do not wait from
// a server's own callback, because the stop waits for that thread. The wait has no limit: a stop
// that takes 25 s is logged twice, after 10 s and 20 s.
Error VirtualServerManager::stopServer(std::uint64_t serverID, bool wait, std::string message) {
    const Server_Registry::Stop stop = m_registry.begin_stop(serverID, std::move(message));
    if (!stop.valid()) return Error::server_is_not_running;
    while (wait && stop.wait_for(slow_stop) == std::future_status::timeout) {
        logger.error("stopserver for sid: ", serverID, " still waiting for shutdown");
    }
    return Error::ok;
}

void VirtualServerManager::stopAllServers(bool wait) {
    // All stops are begun before any is waited for, so they run side by side. The wait also covers
    // stops that others began earlier.
    for (const std::uint64_t serverID : getServerList()) stopServer(serverID, /*wait*/ false);
    if (wait) m_registry.wait_for_stops();
}

void VirtualServerManager::onTimerEvent(std::uint64_t now) {
    m_version_verifier.takeTickCounter();
    for (const std::uint64_t serverID : getServerList()) {
        const auto server = findServer(serverID);
        // The list is a snapshot, so a server may have been taken out since. One that is found is
        // kept alive by the `shared_ptr` for the rest of its turn, and no registry lock is held
        // while it works.
        if (!server) continue;
        server->onTimer(now);
        server->removeExpiredEmptyChannels(now);
    }
    m_file_transfers.deliver_status_events(m_registry);
}

} // namespace com::zentravox::server
