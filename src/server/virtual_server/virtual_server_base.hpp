#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "common/properties/variables.hpp"
#include "server/net/server_transport.hpp"
#include "server/virtual_server/core/server_lock.hpp"
#include "server/virtual_server/hooks/server_services.hpp"
#include "server/virtual_server/start_options.hpp"

namespace com::zentravox {
class DecodeManager;
}

namespace com::zentravox::serverlib {
struct Transfer_Status_Event;
}

namespace com::zentravox::server {

struct Server_Context;
class Server_Strand;
class Staged_Edits;
class Talk_Tracker;

/// One virtual server, and its own property record: the front through which the library, the transports and the
/// command dispatcher reach it. The work is done by the modules around `Server_Context`.
///
/// Own it through a `shared_ptr` with the deleter `destroyVirtualServer`. Any thread may call it, also from inside a
/// callback. Each operation takes the server lock; hold `lock()` to read the properties, or to use a client or a
/// channel. Before `start` and after `stop` it is a server without channels and clients.
class VirtualServerBase : public Variables,
                          public net::Transport_Owner,
                          public std::enable_shared_from_this<VirtualServerBase> {
public:
    using ServerLock = server::ServerLock;
    using Work = std::function<void(Server_Context&)>;

    VirtualServerBase(const Server_Services& services, std::uint64_t serverID, const Variables& properties,
                      std::uint16_t port, std::unique_ptr<net::Server_Transport> transport);
    ~VirtualServerBase() override;

    /// @name Life
    /// @{
    /// Builds the channels, binds the port and goes online. Call it once, and `stop` after a failure too.
    Error start(Start_Options options);

    /// Sends the clients away, waits up to two seconds for them to confirm, and releases port, threads and channels.
    /// Later calls do nothing, so that whichever thread drops the last reference only frees memory.
    ///
    /// It waits for the server's threads, so it must not run inside a callback: hand it to another thread there.
    void stop(std::string_view reason = {});

    /// Where voice goes to be decoded for the host; null for nowhere. It must outlive the server's `stop`.
    void setDecodeManager(DecodeManager* decoders);

    /// The periodic work, in milliseconds of the steady clock.
    void onTimer(std::uint64_t now);
    void removeExpiredEmptyChannels(std::uint64_t now);

    /// Tells the host and the client that a transfer has ended.
    void onFileTransferStatus(const serverlib::Transfer_Status_Event& event);
    /// @}

    /// @name Reading
    /// @{
    ServerLock& lock() const;
    std::uint64_t getServerID() const override;
    std::vector<ClientID> getClientList() const;
    std::vector<ChannelID> getChannelList() const;

    /// Appends the clients of each identity of a list that ends with null.
    void getClientIDsFromUIDs(const char* const* identities, std::vector<ClientID>& clients) const;

    /// What these give is valid only while the caller holds the lock. What is not there is null.
    const Client* getClient(ClientID id) const;
    const Channel* getChannel(ChannelID id) const;
    std::vector<const Client*> getClientObjects() const;
    std::vector<const Channel*> getChannelObjects() const;
    std::vector<const Channel*> getSortedChannelObjects() const;
    net::Server_Transport* getPacketHandler() const;
    /// @}

    /// @name What the host does
    /// The server itself is the invoker, and needs no permission.
    /// @{
    Error clientMove(std::span<const ClientID> clients, ChannelID channel);
    Error kickClientFromServer(std::span<const ClientID> clients, const std::string& reason, bool continue_on_error);
    Error sendWhisperList(ClientID client, std::span<const ChannelID> channels, std::span<const ClientID> clients);
    Error createChannelFromApi(const ZVXChannelCreationParams& channel, Password_Form password, ChannelID& created);
    Error moveChannel(ChannelID channel, ChannelID parent, ChannelID order);
    Error deleteChannel(ChannelID channel, bool force);
    /// @}

    /// @name The host's staged edits
    /// Values are collected for one client, one channel (0 for a new one) and the server, until a flush applies them
    /// as a client's request would be. An index outside the table gives `invalid_parameter`.
    /// @{
    Error setClientVariableAsInt(ClientID client, std::size_t index, int value);
    Error setClientVariableAsUInt64(ClientID client, std::size_t index, std::uint64_t value);
    Error setClientVariableAsString(ClientID client, std::size_t index, std::string_view value);
    Error flushClientVariable(ClientID client);

    Error setChannelVariableAsInt(ChannelID channel, std::size_t index, int value);
    Error setChannelVariableAsUInt64(ChannelID channel, std::size_t index, std::uint64_t value);
    Error setChannelVariableAsString(ChannelID channel, std::size_t index, std::string_view value);
    Error flushChannelVariable(ChannelID channel);
    Error flushChannelCreation(ChannelID parent, ChannelID& created);

    Error setVirtualServerVariableAsInt(std::size_t index, int value);
    Error setVirtualServerVariableAsUInt64(std::size_t index, std::uint64_t value);
    Error setVirtualServerVariableAsString(std::size_t index, std::string_view value);
    Error flushVirtualServerVariable();
    /// @}

    /// @name For the transports
    /// @{
    bool isWebRtcEnabled() const override;
    void post_client_init(std::shared_ptr<net::Login_Connection> connection, const ParameterParser& command) override;
    void routeVoicePacket(const IncomingVoicePacket& packet) override;
    void routeWhisperPacket(const IncomingVoiceWhisperPacket& packet) override;
    bool is_backed_up(std::uint16_t client_id) const override;

    /// Logs a web client in, on the calling thread. The transmission must have a logged-in session at the endpoint.
    net::Login_Result processClientInitLocked(const ZV_Endpoint_Both& endpoint, TransmissionReceiveBase& transmission,
                                              const ParameterParser& command);

    /// Has a web client sent the sender reports of the others in its channel.
    void processSenderReport(ClientID client);
    /// @}

    /// Queues a client's work, to be run under the lock if the server is still online by then. A client that has more
    /// waiting than `Server_Strand` allows is removed. Client 0 stands for all who have not logged in.
    void post(ClientID client, std::size_t text_size, Work work);

private:
    const std::unique_ptr<Server_Context> m_context;
    const std::unique_ptr<Server_Strand> m_strand;
    const std::unique_ptr<Staged_Edits> m_staged;
    const std::unique_ptr<Talk_Tracker> m_talk;
    std::once_flag m_stopped;
};

/// Stops and destroys a server. Null is ignored.
void destroyVirtualServer(VirtualServerBase* server);

} // namespace com::zentravox::server
