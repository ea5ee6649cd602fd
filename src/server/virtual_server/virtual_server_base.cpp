/*
 * Takes the server lock and hands each operation to the module that does the work, with the shared
 * `Server_Context` as its first argument. Host calls run at once on the calling thread, as
 * `by_server` where an invoker is asked for. Client work goes through `post` instead, which queues
 * it on the strand and looks again at whether the server still exists and is online. Staged values
 * wait in `m_staged` until a flush turns them into a request. The plain getters for objects and
 * the voice routes take no server lock here.
 */
#include "server/virtual_server/virtual_server_base.hpp"

#include <utility>
#include <vector>

#include "common/chanclients/subtree.hpp"
#include "server/virtual_server/channels/channel_create.hpp"
#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/channels/channel_edit.hpp"
#include "server/virtual_server/channels/channel_move.hpp"
#include "server/virtual_server/clients/client_move.hpp"
#include "server/virtual_server/clients/client_removal.hpp"
#include "server/virtual_server/clients/client_update.hpp"
#include "server/virtual_server/clients/hearing.hpp"
#include "server/virtual_server/clients/login.hpp"
#include "server/virtual_server/core/invoker.hpp"
#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/core/server_strand.hpp"
#include "server/virtual_server/files/transfers.hpp"
#include "server/virtual_server/lifecycle.hpp"
#include "server/virtual_server/server_edit.hpp"
#include "server/virtual_server/staged_edits.hpp"
#include "server/virtual_server/talk_tracker.hpp"

namespace com::zentravox::server {

using Guard = std::lock_guard<ServerLock>;

namespace {

/// The scan lists every channel that has been empty for its delay, permanent ones too. Only a temporary one is worth
/// a walk through its family.
bool has_expired(const Server_Context& server, ChannelID id, std::uint64_t now) {
    // Looked up by id each time, because the channel can be gone since the id was collected.
    const Channel* channel = server.tree->getChannel(id);
    return channel && permanence_of(*channel) == Permanence::temporary && channel->checkDeleteTimeout(now);
}

} // namespace

// The context comes first, since the talk tracker keeps a reference to it. Members die in reverse
// order, so the context also outlives the strand and the tracker. The `Variables` base is complete
// before either, so `*this` can be passed on as the property record.
VirtualServerBase::VirtualServerBase(const Server_Services& services, std::uint64_t serverID,
                                     const Variables& properties, std::uint16_t port,
                                     std::unique_ptr<net::Server_Transport> transport)
    : Variables(properties),
      m_context(std::make_unique<Server_Context>(services, serverID, *this, port, std::move(transport))),
      m_strand(std::make_unique<Server_Strand>(services.io)),
      m_staged(std::make_unique<Staged_Edits>()),
      m_talk(std::make_unique<Talk_Tracker>(*m_context)) {}

// Defaulted here and not in the header, where the types behind the `unique_ptr` members are only
// declared and could not be deleted.
VirtualServerBase::~VirtualServerBase() = default;

void destroyVirtualServer(VirtualServerBase* server) {
    const std::unique_ptr<VirtualServerBase> owned(server);
    // Stops while the object is still whole; `owned` deletes it afterwards. When this runs as the
    // deleter of a `shared_ptr`, the weak references have already expired, so work still queued by
    // `post` finds no server and does nothing.
    if (owned) owned->stop();
}

Error VirtualServerBase::start(Start_Options options) {
    // Not possible in the constructor, because no `shared_ptr` owns the object yet. The reference
    // is weak, as the server owns the context and a strong one would keep both alive for good.
    m_context->front = weak_from_this();
    return start_server(*m_context, *this, std::move(options));
}

void VirtualServerBase::stop(std::string_view reason) {
    // A second thread that calls during the stop waits until it is finished; later calls return at
    // once, and their reason is ignored.
    std::call_once(m_stopped, [&] { stop_server(*m_context, reason); });
}

void VirtualServerBase::setDecodeManager(DecodeManager* decoders) {
    m_context->voice.setDecodeManager(decoders);
}

void VirtualServerBase::onTimer(std::uint64_t now) {
    const Guard guard(lock());
    // The cleanup shares the tracker's pace, so it too is skipped when the last tick was too
    // recent.
    if (m_talk->tick(now)) m_context->tree->cleanupClientIDCache();
}

// Works in two passes: one lock to collect the candidates, then a lock of its own for each
// deletion.
void VirtualServerBase::removeExpiredEmptyChannels(std::uint64_t now) {
    std::vector<ChannelID> expired;
    {
        const Guard guard(lock());
        m_context->tree->getExpiredChannels(now, expired);
        std::erase_if(expired, [&](ChannelID channel) { return !has_expired(*m_context, channel, now); });
    }
    // A family can be large, so the host and the clients get their turn between two of them.
    for (const ChannelID channel : expired) {
        const Guard guard(lock());
        // Both are asked again because the lock was free in between: the server may have stopped,
        // or the channel may have been entered, changed or deleted.
        if (m_context->online && has_expired(*m_context, channel, now))
            deleteEmptyTemporaryChannels(*m_context, channel);
    }
}

void VirtualServerBase::onFileTransferStatus(const serverlib::Transfer_Status_Event& event) {
    const Guard guard(lock());
    // The qualification is needed here and in the calls below that share a member's name; without
    // it the name would find the member itself.
    if (m_context->online) server::onFileTransferStatus(*m_context, event);
}

ServerLock& VirtualServerBase::lock() const {
    // A const method can give out a mutable lock because `unique_ptr` does not pass its constness
    // on to the context.
    return m_context->lock;
}

std::uint64_t VirtualServerBase::getServerID() const {
    return m_context->id;
}

std::vector<ClientID> VirtualServerBase::getClientList() const {
    const Guard guard(lock());
    return m_context->client_ids();
}

std::vector<ChannelID> VirtualServerBase::getChannelList() const {
    const Guard guard(lock());
    return m_context->channel_ids();
}

void VirtualServerBase::getClientIDsFromUIDs(const char* const* identities, std::vector<ClientID>& clients) const {
    const Guard guard(lock());
    // The list itself must not be null. If its first entry is null, nothing is appended.
    for (; *identities; ++identities) m_context->tree->getClientIDsFromUID(*identities, clients);
}

const Client* VirtualServerBase::getClient(ClientID id) const {
    return m_context->tree->getClient(id);
}

const Channel* VirtualServerBase::getChannel(ChannelID id) const {
    return m_context->tree->getChannel(id);
}

// Reads ids and objects in separate steps, so the caller must hold the lock over the whole call,
// not just while using the result.
std::vector<const Client*> VirtualServerBase::getClientObjects() const {
    std::vector<const Client*> clients;
    for (const ClientID id : m_context->client_ids()) clients.push_back(getClient(id));
    return clients;
}

std::vector<const Channel*> VirtualServerBase::getChannelObjects() const {
    return m_context->channels();
}

std::vector<const Channel*> VirtualServerBase::getSortedChannelObjects() const {
    std::vector<const Channel*> channels;
    // The order is that of the walk through the tree, with the pointers still owned by the tree.
    for (const Channel& channel : Subtree(*m_context->tree)) channels.push_back(&channel);
    return channels;
}

net::Server_Transport* VirtualServerBase::getPacketHandler() const {
    // The context keeps ownership, so the caller must not delete it.
    return m_context->transport.get();
}

Error VirtualServerBase::clientMove(std::span<const ClientID> clients, ChannelID channel) {
    const Guard guard(lock());
    return server::clientMove(*m_context, by_server, {.clients = clients, .target = channel});
}

Error VirtualServerBase::kickClientFromServer(std::span<const ClientID> clients, const std::string& reason,
                                              bool continue_on_error) {
    const Guard guard(lock());
    return server::kickClientFromServer(*m_context, by_server, {clients, reason, continue_on_error});
}

Error VirtualServerBase::sendWhisperList(ClientID client, std::span<const ChannelID> channels,
                                         std::span<const ClientID> clients) {
    const Guard guard(lock());
    return server::sendWhisperList(*m_context, by_server, client, channels, clients);
}

Error VirtualServerBase::createChannelFromApi(const ZVXChannelCreationParams& channel, Password_Form password,
                                              ChannelID& created) {
    // Built before the lock is taken, because it needs only the caller's record and need not hold
    // up the server.
    const ParameterParser request(channel.properties.buildString(vf_all, true));
    const Guard guard(lock());
    return createChannel(*m_context, by_server, {request, password, channel.parent_id, channel.channel_id}, created);
}

Error VirtualServerBase::moveChannel(ChannelID channel, ChannelID parent, ChannelID order) {
    const Guard guard(lock());
    return server::moveChannel(*m_context, by_server, channel, parent, order);
}

Error VirtualServerBase::deleteChannel(ChannelID channel, bool force) {
    const Guard guard(lock());
    // Without force the occupants are asked to stay, and what that means for an occupied channel
    // is decided in the module.
    return server::deleteChannel(*m_context, by_server, channel, force ? Occupants::kick : Occupants::stay);
}

Error VirtualServerBase::setClientVariableAsInt(ClientID client, std::size_t index, int value) {
    const Guard guard(lock());
    // The parameter's type picks the alternative of `Stage::Value`, so an int is staged as an int
    // and not widened to 64 bits. All three setters feed the same stage: after a value for client
    // 5, one for client 6 gives `invalid_client_id` until client 5 is flushed.
    return m_staged->client.set(client, index, value);
}

Error VirtualServerBase::setClientVariableAsUInt64(ClientID client, std::size_t index, std::uint64_t value) {
    const Guard guard(lock());
    return m_staged->client.set(client, index, value);
}

Error VirtualServerBase::setClientVariableAsString(ClientID client, std::size_t index, std::string_view value) {
    const Guard guard(lock());
    return m_staged->client.set(client, index, value);
}

Error VirtualServerBase::flushClientVariable(ClientID client) {
    const Guard guard(lock());
    // The stage is already empty when this runs, so a refused update is not kept and its values
    // must be set again. A flush for the wrong client, in contrast, leaves them staged.
    return m_staged->client.flush(client, [&](const ParameterParser& request) {
        return clientUpdateLocked(*m_context, client, request, Update_Rights::client);
    });
}

Error VirtualServerBase::setChannelVariableAsInt(ChannelID channel, std::size_t index, int value) {
    const Guard guard(lock());
    return m_staged->channel.set(channel, index, value);
}

Error VirtualServerBase::setChannelVariableAsUInt64(ChannelID channel, std::size_t index, std::uint64_t value) {
    const Guard guard(lock());
    return m_staged->channel.set(channel, index, value);
}

Error VirtualServerBase::setChannelVariableAsString(ChannelID channel, std::size_t index, std::string_view value) {
    const Guard guard(lock());
    return m_staged->channel.set(channel, index, value);
}

Error VirtualServerBase::flushChannelVariable(ChannelID channel) {
    const Guard guard(lock());
    // Shares its stage with channel creation, so edits of an existing channel and values for a new
    // one cannot be collected at the same time.
    return m_staged->channel.flush(channel, [&](const ParameterParser& request) {
        return editChannel(*m_context, by_server, channel, request, Password_Form::plain);
    });
}

Error VirtualServerBase::flushChannelCreation(ChannelID parent, ChannelID& created) {
    const Guard guard(lock());
    // Takes only values staged for channel 0. If they were staged for channel 7, this gives
    // `invalid_channel_id` and they stay there for `flushChannelVariable(7, ...)` to apply.
    return m_staged->channel.flush(Staged_Edits::no_id, [&](const ParameterParser& request) {
        return createChannel(*m_context, by_server, {request, Password_Form::plain, parent}, created);
    });
}

Error VirtualServerBase::setVirtualServerVariableAsInt(std::size_t index, int value) {
    const Guard guard(lock());
    // The setters and the flush of this stage all pass `no_id`, so its owner always matches. Its
    // `invalid_parameter_count` can therefore only mean a flush with nothing staged.
    return m_staged->server.set(Staged_Edits::no_id, index, value);
}

Error VirtualServerBase::setVirtualServerVariableAsUInt64(std::size_t index, std::uint64_t value) {
    const Guard guard(lock());
    return m_staged->server.set(Staged_Edits::no_id, index, value);
}

Error VirtualServerBase::setVirtualServerVariableAsString(std::size_t index, std::string_view value) {
    const Guard guard(lock());
    return m_staged->server.set(Staged_Edits::no_id, index, value);
}

Error VirtualServerBase::flushVirtualServerVariable() {
    const Guard guard(lock());
    return m_staged->server.flush(
        Staged_Edits::no_id, [&](const ParameterParser& request) { return editVirtualServer(*m_context, request); });
}

bool VirtualServerBase::isWebRtcEnabled() const {
    return m_context->services.web_clients;
}

void VirtualServerBase::post_client_init(std::shared_ptr<net::Login_Connection> connection,
                                         const ParameterParser& command) {
    // The work runs later, so it carries the command as text of its own and parses it again there,
    // rather than refer to the caller's parser.
    std::string text = command.getParamString();
    // Read before the call, since the order in which arguments are evaluated is not fixed and the
    // text may already have been moved away.
    const std::size_t size = text.size();
    // Client 0, because the sender has no id before its login succeeds.
    post(0, size, [connection = std::move(connection), text = std::move(text)](Server_Context& server) {
        connection->finish({processClientInit(server, *connection, ParameterParser(text))});
    });
}

void VirtualServerBase::routeVoicePacket(const IncomingVoicePacket& packet) {
    // Goes straight to the voice router, without the server lock or the strand, so voice does not
    // queue behind commands.
    m_context->voice.routeVoicePacket(packet);
}

void VirtualServerBase::routeWhisperPacket(const IncomingVoiceWhisperPacket& packet) {
    m_context->voice.routeWhisperPacket(packet);
}

net::Login_Result VirtualServerBase::processClientInitLocked(const ZV_Endpoint_Both& endpoint,
                                                             TransmissionReceiveBase& transmission,
                                                             const ParameterParser& command) {
    const Guard guard(lock());
    // This path bypasses `post` and its test, so it must ask for itself, and under the lock, so
    // that the answer holds during the login.
    if (!m_context->online) return {Error::server_got_an_invalid_status_for_this_operation};
    return {processClientInit(*m_context, endpoint, transmission, command)};
}

void VirtualServerBase::processSenderReport(ClientID client) {
    const Guard guard(lock());
    server::processSenderReport(*m_context, client);
}

bool VirtualServerBase::is_backed_up(std::uint16_t client_id) const {
    return m_strand->is_backed_up(client_id);
}

void VirtualServerBase::post(ClientID client, std::size_t text_size, Work work) {
    // Wraps work so that it can wait in a queue. The weak reference keeps waiting work from
    // prolonging the server's life.
    const auto while_online = [self = weak_from_this()](Work inner) {
        return [self, inner = std::move(inner)] {
            // Declared before the guard and so destroyed after it: the lock is part of the server
            // and must be released while the server still exists.
            const auto server = self.lock();
            if (!server) return;
            const Guard guard(server->lock());
            // Asked when the work runs and not when it is posted, as the server can go offline in
            // the meantime.
            if (server->m_context->online) inner(*server->m_context);
        };
    };
    // Hands over two callables: the work, and what to do with a client that has too much waiting.
    // The second touches the context as well, so it gets the same wrapping.
    m_strand->post(client, text_size, while_online(std::move(work)), while_online([client](Server_Context& server) {
                       server.logger.warning("Dropping client ", client,
                                             ": it has more commands waiting than a client may have");
                       clientConnectionLost(server, client, false);
                   }));
}

} // namespace com::zentravox::server
