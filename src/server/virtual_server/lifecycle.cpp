/*
 * Takes a virtual server from its start options to listening, and down again. Starting holds the
 * server lock throughout and keeps a fixed order: properties, keys, channels, the server password,
 * file transfers and then the transport, so that keys and tree are complete when the server begins
 * to listen. A step that reports an error ends the start. Stopping takes the lock only in
 * stretches, as the wait for the transport has to go on without it. The `online` flag links the
 * two: the host hears of a stop only after it has heard of a start.
 */
#include "server/virtual_server/lifecycle.hpp"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "common/text/string_helper.hpp"
#include "server/virtual_server/channels/channel_create.hpp"
#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/channels/channel_edit.hpp"
#include "server/virtual_server/clients/client_removal.hpp"
#include "server/virtual_server/clients/login_checks.hpp"
#include "server/virtual_server/file_paths.hpp"
#include "server/virtual_server/keys.hpp"
#include "server/virtual_server/passwords.hpp"
#include "server/virtual_server/server_edit.hpp"
#include "server/virtual_server/server_validation.hpp"
#include "server/virtual_server/status_registry.hpp"

namespace com::zentravox::server {
namespace {

// A banner interval of 0 stays 0, 30 becomes 60 and 90 stays 90. The lowest client versions are
// raised to `oldest_client_build` where they are below it, but not lowered.
void applyPropertyDefaults(Variables& properties) {
    const unsigned interval = properties.getVariableAsUInt(VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL);
    if (interval != 0 && interval < shortest_banner_interval) {
        properties.setVariableAsUInt(VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL, shortest_banner_interval);
    }
    if (properties.getVariableAsInt(VIRTUALSERVER_ANTIFLOOD_POINTS_TICK_REDUCE) == 0) {
        constexpr int default_tick_reduce = 5;
        properties.setVariableAsInt(VIRTUALSERVER_ANTIFLOOD_POINTS_TICK_REDUCE, default_tick_reduce);
    }
    for (const auto minimum :
         {VIRTUALSERVER_MIN_CLIENT_VERSION, VIRTUALSERVER_MIN_ANDROID_VERSION, VIRTUALSERVER_MIN_IOS_VERSION}) {
        if (properties.getVariableAsUInt64(minimum) < oldest_client_build)
            properties.setVariableAsUInt64(minimum, oldest_client_build);
    }
}

void update_codecs_to_opus(Server_Context& server) {
    bool updated = false;
    for (Channel* channel : server.tree->getUnsortedChannelPtrList()) {
        const unsigned codec = channel->getVariableAsUInt(CHANNEL_CODEC);
        // Relies on the older codecs being numbered below `CODEC_OPUS_VOICE`. CELT mono becomes
        // Opus music, the others Opus voice.
        if (codec >= CODEC_OPUS_VOICE) continue;
        channel->setVariableAsUInt(CHANNEL_CODEC, codec == CODEC_CELT_MONO ? CODEC_OPUS_MUSIC : CODEC_OPUS_VOICE);
        channel->setChannelString();
        updated = true;
    }
    if (updated) server.logger.info("Channels with Speex or CELT codec have been updated to Opus.");
}

Error build_channels(Server_Context& server, Start_Options& options) {
    // The records are normalized before the tree is built from them. The salt is the server's key
    // pair, so `setupKeys` must have run.
    for (auto& record : options.channels) {
        if (auto error = normalizeChannelPassword(server, record.properties, options.passwords, Empty_Password::keep))
            return error;
    }
    Error error;
    server.tree.emplace(server.id, options.channels, error, server.services.clock);
    if (error) {
        server.logger.error("VirtualServer() ", error.message(), " after initializing channels");
        return error;
    }
    // Made only if no record supplied one, and before the routes are marked, so that its ID is
    // among them.
    if (!server.tree->getDefaultChannel()) error = createDefaultChannel(server);
    if (error) return error;
    server.routes.mark_channels_dirty(server.channel_ids());
    update_codecs_to_opus(server);
    return Error::ok;
}

Error start_file_transfer(Server_Context& server) {
    Server_File_Transfers& transfers = server.services.file_transfers;
    if (!transfers.is_enabled()) return Error::ok;
    if (auto error = createFileTransferDirectory(server)) return error;

    transfers.addVirtualServer(server.id);
    // Set before the limits, which can fail: `stop_server` then still removes the registration.
    server.registered_for_file_transfer = true;
    return transfers.setVirtualServerBandwidthLimits(
        server.id, server.properties.getVariableAsUInt64(VIRTUALSERVER_MAX_DOWNLOAD_TOTAL_BANDWIDTH),
        server.properties.getVariableAsUInt64(VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH));
}

Error bind(Server_Context& server, net::Transport_Owner& front) {
    net::Server_Transport& transport = *server.transport;
    std::vector<std::string> endpoints;
    if (auto error = transport.start(front)) {
        // A failure is logged with the addresses that were asked for, a success with the endpoints
        // really bound.
        for (const auto& address : transport.bind_addresses()) endpoints.push_back(concat(address, ":", server.port));
        server.logger.error("bind failed on ", StringHelper::merge(endpoints, ", "));
        return error;
    }
    for (const auto& endpoint : transport.get_binding_endpoints())
        endpoints.push_back(endpoint.get_ip_address_and_port());
    server.logger.info("listening on ", StringHelper::merge(endpoints, ", "));
    return server.properties.setVariableAsString(VIRTUALSERVER_IP,
                                                 StringHelper::merge(transport.get_binding_ips(), ", "));
}

// Runs with the lock held, and so do the host's event handlers called here. A new server is
// reported as created before it is reported as started.
void go_online(Server_Context& server, bool is_new) {
    server.online = true;
    server.updateOnlineCounters();
    VirtualServerStatus::set(server.id, VirtualServerStatus::online);
    if (is_new) server.services.events.onVirtualServerCreated(server.properties);
    server.services.events.onVirtualServerStarted(server.properties, server.channels());
}

/// Answers whether the server was online.
bool go_offline(Server_Context& server, std::string_view reason) {
    const std::lock_guard lock(server.lock);
    // The old value tells whether the start got as far as `go_online`. After a start that failed
    // earlier it is false, and `release_channels` then reports no stop.
    const bool was_online = std::exchange(server.online, false);
    dismiss_all_clients(server, reason.empty() ? "Server Shutdown!" : reason);
    return was_online;
}

/// Gives the transport time to resend the farewells.
void wait_for_last_packets(const Server_Context& server) {
    constexpr int most_waits = 40;
    constexpr std::chrono::milliseconds wait{50};

    const net::Server_Transport& transport = *server.transport;
    // 40 waits of 50 ms make 2 seconds at most; the loop ends sooner once the last connection has
    // gone.
    for (int waits = 0; waits < most_waits && transport.accepted_connection_count() != 0; ++waits) {
        std::this_thread::sleep_for(wait);
    }
    if (const auto left = transport.accepted_connection_count()) {
        server.logger.devel("After 2 seconds there were still ", left, "Clients connected");
    }
}

void close_transport(Server_Context& server) {
    server.voice.close();
    wait_for_last_packets(server);
    server.transport->stop();

    // It dies outside the lock: its threads may be in a callback that wants the lock.
    std::unique_ptr<net::Server_Transport> transport;
    // Locals die in reverse order, so this guard unlocks first and the transport is destroyed
    // after that. Swapping the two declarations would destroy it under the lock.
    const std::lock_guard lock(server.lock);
    transport = std::move(server.transport);
}

void release_channels(Server_Context& server, bool was_online) {
    const std::lock_guard lock(server.lock);
    // These events pass the channels, so they must come before the tree is cleared.
    if (was_online) {
        server.services.events.onVirtualServerStopped(server.properties, server.channels());
        server.services.events.onVirtualServerDestroyed(server.properties);
    }
    server.clear_tree();
    server.identity.reset();
}

} // namespace

Error start_server(Server_Context& server, net::Transport_Owner& front, Start_Options options) {
    const std::lock_guard lock(server.lock);
    Variables& properties = server.properties;
    // Must be read before `setupKeys`, which fills in the key pair and would make every server
    // look old.
    const bool is_new = properties.getVariableAsString(VIRTUALSERVER_KEYPAIR).empty();

    properties.setVariableAsUInt64(VIRTUALSERVER_ID, server.id);
    applyPropertyDefaults(properties);
    if (auto error = setupKeys(server, options)) return error;
    // A maximum of 0 in the options keeps the number from the properties.
    if (options.max_clients != 0) properties.setVariableAsUInt(VIRTUALSERVER_MAXCLIENTS, options.max_clients);
    apply_forced_silence_limit(server);

    if (auto error = build_channels(server, options)) return error;
    if (auto error = normalizeServerPassword(server, properties, options.passwords, Empty_Password::keep)) return error;
    deleteEmptyTemporaryChannels(server, whole_tree);
    deleteSemiPermanentChannels(server);
    applyCodecEncryptionMode(server);
    if (auto error = start_file_transfer(server)) return error;

    server.start_time = server.services.clock.now();
    if (auto error = bind(server, front)) return error;
    go_online(server, is_new);
    return Error::ok;
}

void stop_server(Server_Context& server, std::string_view reason) {
    VirtualServerStatus::set(server.id, VirtualServerStatus::shutting_down);
    const bool was_online = go_offline(server, reason);
    close_transport(server);
    release_channels(server, was_online);
    if (server.registered_for_file_transfer) server.services.file_transfers.removeVirtualServer(server.id);
    server.logger.info("stopped");
    // Closed only after the server's last message. The status stays until the very end, so the
    // shutdown shows during the whole wait.
    Log::closeLogID(server.id);
    VirtualServerStatus::erase(server.id);
}

} // namespace com::zentravox::server
