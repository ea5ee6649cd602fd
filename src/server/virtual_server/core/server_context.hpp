#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/encryption/key_manager.hpp"
#include "log/log.hpp"
#include "server/net/server_transport.hpp"
#include "server/tree/server_tree.hpp"
#include "server/virtual_server/core/notifier.hpp"
#include "server/virtual_server/core/route_updater.hpp"
#include "server/virtual_server/core/server_lock.hpp"
#include "server/virtual_server/hooks/server_services.hpp"
#include "server/virtual_server/voice/voice_router.hpp"

namespace com::zentravox::server {

class VirtualServerBase;

/// A move that the clients have been told of, and the host not yet.
struct Unreported_Move {
    ChannelID from = 0;
    ChannelID to = 0;
    ReasonID reason = REASON_NONE;
    std::string text;
};

/// What the server knows of a client beyond the tree's record.
struct Client_Session {
    static std::uint64_t next_login();

    std::uint64_t login = next_login(); ///< Unlike a client ID, it is never given out again, on any server.
    std::shared_ptr<VoiceTrafficStatistic> timeline;
    std::optional<Unreported_Move> unreported_move;

    /// Where it is in coming and going. The host can act on a client from the callbacks of both.
    bool known_to_host = false; ///< `onClientConnected` has been raised, and not refused.
    bool announced = false;     ///< The login is complete. Until then no notification mentions the client.
    bool leaving = false;
};

/// A client that waits for another's connection statistics.
struct Connection_Info_Request {
    ClientID requester = 0;
    ClientID target = 0;
    bool may_view_address = false;
};

/// The state of one virtual server. The operations on it are free functions, whose caller holds `lock`.
///
/// The host may call back from any callback, and so remove any client or channel. Whatever changes the tree therefore
/// keeps to one order: ask the host, look up again what it needs, change the tree, notify the clients, report to the
/// host. Between the change and the last notification the host is not called.
struct Server_Context {
    Server_Context(const Server_Services& lent, std::uint64_t serverID, Variables& record, std::uint16_t udp_port,
                   std::unique_ptr<net::Server_Transport> udp);

    /// Milliseconds of the steady clock.
    std::uint64_t now() const;

    /// Seconds since the server went online.
    std::uint64_t uptime() const;

    std::vector<ClientID> client_ids() const;
    std::vector<ChannelID> channel_ids() const;
    std::vector<const Channel*> channels() const;

    /// Counts a client as active from now.
    Error touchClient(ClientID client) { return tree->updateClientIdleTime(client); }

    /// Refreshes the properties that count clients, channels and seconds.
    void updateOnlineCounters();

    /// Leaves a tree without channels.
    void clear_tree();

    const Server_Services services;
    const std::uint64_t id;
    const std::uint16_t port;
    const Log_Channel logger;
    Voice_Router voice;

    ServerLock lock{[this] { routes.updateVoiceRoutes(); }};
    Variables& properties;
    std::weak_ptr<VirtualServerBase> front; ///< For work that comes back from another thread.
    std::unique_ptr<KeyManager> identity;
    std::unique_ptr<net::Server_Transport> transport;      ///< Null once stopped.
    std::optional<Server_Tree> tree;                       ///< Replaced at start and stop, but always there.
    std::unordered_map<ClientID, Client_Session> sessions; ///< One for each client of the tree.
    std::vector<Connection_Info_Request> connection_info_requests;
    Notifier notify{*this};
    Route_Updater routes{*this};
    Clock::time_point start_time;
    bool online = false; ///< Commands and logins are served, and the transports that brought them are alive.
    bool registered_for_file_transfer = false;
};

} // namespace com::zentravox::server
