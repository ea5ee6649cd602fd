/*
 * Gives callers one object for a server connection while the work is spread over the collaborators
 * in `Parts`. Apart from construction, destruction and a few small reads and checks, a method
 * passes its arguments to one collaborator and hands back the result, so behaviour is mostly
 * changed there and not here. Packets enter by `inPacket`: commands go to the dispatcher, which
 * knows the parts that react to them, and both kinds of voice go to the receiver. The
 * collaborators share one `Connection_State` and its lock.
 */
#include "client/connection/server_connection_handler.hpp"

#include <utility>

#include "base/scope_exit.hpp"
#include "client/connection/command_dispatcher.hpp"
#include "client/connection/mirror_queries.hpp"
#include "client/connection/staged_edits.hpp"

namespace com::zentravox::client {

using audio::Playback_Base;

/// The collaborators. Each knows only some of those above it.
struct ServerConnectionHandler::Parts {
    // `front` is the handler itself, whose `m_parts` is not yet set while the parts are being
    // built. A part's constructor may keep the reference, but must not call a method that forwards
    // to `m_parts`.
    Parts(std::uint64_t id, const Connection_Services& services, ServerConnectionHandler& front)
        : state(id, services, front, front) {}

    // Comes first so that it is destroyed last, after `integrations`, which is built with it. The
    // handler's destructor ends it by hand before that.
    Internal_Alive_Check alive;
    // Members are built in the order of declaration, so moving a part above one that it names in
    // its braces would hand it an object that does not exist yet.
    Connection_State state;
    Command_Sender sender{state};
    Own_Client own{state, sender};
    Staged_Edits edits{state, sender};
    Connection_Figures figures{state, sender};
    Integrations integrations{state, sender, own, alive};

    Capture_Binding capture{state, own};
    Playback_Binding playback{state, own};
    Voice_Sender voice_sender{state, own, figures};
    Voice_Receiver voice_receiver{state, sender, own, figures};
    Mirror_Queries mirror{state, voice_receiver};

    Login_Handshake handshake{state, sender, own, playback};
    // The handshake is built first and gets no reference to the connector, so control runs from
    // here to there. Parts that need the connector, such as `moves`, `server` and `notices`, stand
    // below it.
    Connector connector{state, sender, own, handshake, figures, voice_receiver, playback};

    Channel_Notifications channels{state, sender, own, capture, playback};
    Client_Moves moves{state, own, capture, playback, connector};
    Client_Notifications clients{state, own, voice_sender, playback, integrations};
    Transfer_Notifications transfers{state, sender};
    Server_Notifications server{state, sender, own, playback, connector, transfers};
    Engine_Notices notices{state, own, connector};
    // Comes after the parts it routes to, since the list needs them built. Destruction runs
    // backwards, so it also goes before them. A new part that is to react to commands has to be
    // named in this list.
    Command_Dispatcher dispatcher{
        state, connector, {handshake, channels, moves, clients, server, transfers, figures, voice_receiver, notices}};

    // Becomes true once `add_server` has returned. The destructor reads it, so a handler that
    // failed to bind or has no file manager does not remove an entry it never made.
    bool m_registeredWithFileManager = false;
};

// Opens the sockets first and then announces the handler to the file manager, if there is one.
// `error` is written on success too, and a failed bind still leaves a constructed object whose
// destructor will run.
ServerConnectionHandler::ServerConnectionHandler(std::uint64_t id, const Connection_Services& services, int local_port,
                                                 Error& error)
    : m_parts(std::make_unique<Parts>(id, services, *this)) {
    error = m_parts->connector.open_sockets(local_port);
    if (error || !services.file_manager) return;
    // If `add_server` throws, the handler's destructor does not run, because its constructor has
    // not finished. The guard closes the sockets in its place, while `m_parts` still exists.
    Scope_Exit close_on_exception([this] { m_parts->connector.close_sockets(); });
    services.file_manager->add_server(id);
    m_parts->m_registeredWithFileManager = true;
    close_on_exception.release();
}

// Shuts the ways in before the parts go. The parts are destroyed with `m_parts` after this body,
// so each step below can still use them.
ServerConnectionHandler::~ServerConnectionHandler() {
    // Comes first: it ends the references that `weak_reference` gave out and waits for whoever has
    // one locked, so the audio layer cannot enter by that route during the steps below.
    m_parts->alive.end();
    m_parts->connector.close_sockets();
    // Both calls are made whether or not a device is registered, and their results are dropped, so
    // unregistering must put up with having nothing to do.
    unregisterCaptureDevice();
    unregisterPlaybackDevice();
    if (m_parts->m_registeredWithFileManager) m_parts->state.services.file_manager->remove_server(getSCBodyID());
}

void ServerConnectionHandler::inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) {
    m_parts->dispatcher.dispatch(packet);
}

void ServerConnectionHandler::inPacket(IncomingVoicePacket packet, TransmissionReceiveBase*, std::uint64_t) {
    m_parts->voice_receiver.receive(packet);
}

// Whispers use the same `receive` name as normal voice, and the packet's type picks the overload.
// Nothing is filtered here, so the whitelist is the receiver's concern.
void ServerConnectionHandler::inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase*, std::uint64_t) {
    m_parts->voice_receiver.receive(packet);
}

std::uint64_t ServerConnectionHandler::getSCBodyID() const {
    return m_parts->state.m_serverConnectionHandlerID;
}

// Read without taking the state lock here, unlike the client id and protocol version. Separate
// calls form no snapshot: the status may change between this one and `getClientID`.
ConnectStatus ServerConnectionHandler::getConnectStatus() const {
    return m_parts->state.m_connectStatus;
}

ClientID ServerConnectionHandler::getClientID() const {
    const auto lock = m_parts->state.lock();
    return m_parts->state.m_clientID;
}

int ServerConnectionHandler::protocolVersion() const {
    const auto lock = m_parts->state.lock();
    return m_parts->state.m_serverProtocolVersion;
}

PacketHandler& ServerConnectionHandler::getPacketHandler() {
    return m_parts->state.m_pPacketHandler;
}

Error ServerConnectionHandler::startConnection(Login_Request request) {
    return m_parts->connector.startConnection(std::move(request));
}

Error ServerConnectionHandler::stopConnection(const std::string& quit_message) {
    return m_parts->connector.stopConnection(quit_message);
}

std::string ServerConnectionHandler::encryptClientPassword(const std::string& password) const {
    return m_parts->connector.encryptClientPassword(password);
}

Error ServerConnectionHandler::sendCommandPacket(const ParameterBuilder& command, const char* return_code) {
    return m_parts->sender.sendCommandPacket(command, return_code);
}

// Read this when a request is made and keep the number with it. If it was 3 and the handler has
// since reconnected as 4, `sendCommandPacketOnConnection` refuses the request, and it does not
// reach the new connection.
std::uint64_t ServerConnectionHandler::connection_attempt() const {
    const auto lock = m_parts->state.lock();
    return m_parts->state.m_attempt;
}

Error ServerConnectionHandler::sendCommandPacketOnConnection(std::uint64_t attempt, const ParameterBuilder& command,
                                                             const char* return_code) {
    return m_parts->sender.send_on_connection(attempt, command, return_code);
}

// Goes to the transfer part and not straight to the sender. That part is also in the dispatcher's
// list, so questions and the server's notices about transfers meet in one place.
Error ServerConnectionHandler::ask_stored_size(const Size_Question& question) {
    return m_parts->transfers.ask_stored_size(question);
}

Error ServerConnectionHandler::sendCommandLowPacket(const ParameterBuilder& command, const char* return_code) {
    return m_parts->sender.sendCommandLowPacket(command, return_code);
}

Error ServerConnectionHandler::sendRequestKick(std::span<const ClientID> clients, std::string_view message,
                                               ReasonID reason, const char* return_code) {
    return m_parts->sender.sendRequestKick(clients, message, reason, return_code);
}

Error ServerConnectionHandler::requestConnectionInfo(ClientID client, const char* return_code) {
    return m_parts->figures.requestConnectionInfo(client, return_code);
}

// The type of `value` picks the overload of `get`: an int here, a string in the next method. The
// property getters and setters further down rely on the same rule.
Error ServerConnectionHandler::getClientSelfVariableAsInt(std::size_t index, int& value) const {
    return m_parts->own.get(index, value);
}

Error ServerConnectionHandler::getClientSelfVariableAsUTF8String(std::size_t index, std::string& value) const {
    return m_parts->own.get(index, value);
}

Error ServerConnectionHandler::setClientSelfVariableAsInt(std::size_t index, int value) {
    return m_parts->own.set(index, value);
}

Error ServerConnectionHandler::setClientSelfVariableAsUTF8String(std::size_t index, const std::string& value) {
    return m_parts->own.set(index, value);
}

Error ServerConnectionHandler::updateSelfClient(const char* return_code) {
    return m_parts->own.updateSelfClient(return_code);
}

Error ServerConnectionHandler::updateSelfClientRecordingStatus(bool recording) {
    return m_parts->own.updateSelfClientRecordingStatus(recording);
}

Error ServerConnectionHandler::getClientVariableAsInt(ClientID client, std::size_t index, int& value) const {
    return m_parts->mirror.client_property(client, index, value);
}

Error ServerConnectionHandler::getClientVariableAsUInt64(ClientID client, std::size_t index,
                                                         std::uint64_t& value) const {
    return m_parts->mirror.client_property(client, index, value);
}

// Client 0 is refused here, before the mirror is asked, and `value` stays untouched. The int and
// 64-bit getters above pass 0 on and leave the verdict to the mirror.
Error ServerConnectionHandler::getClientVariableAsUTF8String(ClientID client, std::size_t index,
                                                             std::string& value) const {
    if (client == 0) return Error::invalid_client_id;
    return m_parts->mirror.client_property(client, index, value);
}

Error ServerConnectionHandler::getClientIDList(FastCountList<ClientID>& list) const {
    return m_parts->mirror.getClientIDList(list);
}

Error ServerConnectionHandler::getChannelOfClient(ClientID client, ChannelID& channel) const {
    return m_parts->mirror.getChannelOfClient(client, channel);
}

Error ServerConnectionHandler::mayRequestClientVariables(ClientID client) {
    return m_parts->mirror.mayRequestClientVariables(client);
}

Error ServerConnectionHandler::getChannelVariableAsInt(ChannelID channel, std::size_t index, int& value) const {
    return m_parts->mirror.channel_property(channel, index, value);
}

Error ServerConnectionHandler::getChannelVariableAsUInt64(ChannelID channel, std::size_t index,
                                                          std::uint64_t& value) const {
    return m_parts->mirror.channel_property(channel, index, value);
}

Error ServerConnectionHandler::getChannelVariableAsUTF8String(ChannelID channel, std::size_t index,
                                                              std::string& value) const {
    return m_parts->mirror.channel_property(channel, index, value);
}

Error ServerConnectionHandler::getChannelIDList(std::vector<ChannelID>& list) const {
    return m_parts->mirror.getChannelIDList(list);
}

Error ServerConnectionHandler::getChannelClientIDList(ChannelID channel, FastCountList<ClientID>& list) const {
    return m_parts->mirror.getChannelClientIDList(channel, list);
}

Error ServerConnectionHandler::getParentChannelOfChannel(ChannelID channel, ChannelID& parent) const {
    return m_parts->mirror.getParentChannelOfChannel(channel, parent);
}

Error ServerConnectionHandler::getChannelIDfromPath(const std::string& path, ChannelID& channel) const {
    return m_parts->mirror.getChannelIDfromPath(path, channel);
}

Error ServerConnectionHandler::getChannelEmptySecs(ChannelID channel, int& seconds) const {
    return m_parts->mirror.getChannelEmptySecs(channel, seconds);
}

Error ServerConnectionHandler::getServerVariableAsInt(std::size_t index, int& value) const {
    return m_parts->mirror.server_property(index, value);
}

Error ServerConnectionHandler::getServerVariableAsUInt64(std::size_t index, std::uint64_t& value) const {
    return m_parts->mirror.server_property(index, value);
}

Error ServerConnectionHandler::getServerVariableAsUTF8String(std::size_t index, std::string& value) const {
    return m_parts->mirror.server_property(index, value);
}

// These getters read from the part that also serves `requestConnectionInfo`. Fractions are doubles
// for a client but floats for the server, so the two sets of overloads differ.
Error ServerConnectionHandler::getConnectionVariableAsUInt64(ClientID client, std::size_t index,
                                                             std::uint64_t& value) const {
    return m_parts->figures.of_client(client, index, value);
}

Error ServerConnectionHandler::getConnectionVariableAsDouble(ClientID client, std::size_t index, double& value) const {
    return m_parts->figures.of_client(client, index, value);
}

Error ServerConnectionHandler::getConnectionVariableAsString(ClientID client, std::size_t index,
                                                             std::string& value) const {
    return m_parts->figures.of_client(client, index, value);
}

Error ServerConnectionHandler::cleanupCachedConnectionInfo(ClientID client) {
    return m_parts->figures.cleanupCachedConnectionInfo(client);
}

Error ServerConnectionHandler::getServerConnectionVariableAsUInt64(std::size_t index, std::uint64_t& value) const {
    return m_parts->figures.of_server(index, value);
}

Error ServerConnectionHandler::getServerConnectionVariableAsFloat(std::size_t index, float& value) const {
    return m_parts->figures.of_server(index, value);
}

// Stages a value under the channel's id. With channel 0 it waits for `createChannel`, with channel
// 7 for `updateChannel` on 7.
Error ServerConnectionHandler::setChannelVariableAsInt(ChannelID channel, std::size_t index, int value) {
    return m_parts->edits.set_channel_property(channel, index, value);
}

Error ServerConnectionHandler::setChannelVariableAsUInt64(ChannelID channel, std::size_t index, std::uint64_t value) {
    return m_parts->edits.set_channel_property(channel, index, value);
}

Error ServerConnectionHandler::setChannelVariableAsUTF8String(ChannelID channel, std::size_t index,
                                                              const std::string& value) {
    return m_parts->edits.set_channel_property(channel, index, value);
}

Error ServerConnectionHandler::updateChannel(ChannelID channel, const char* return_code) {
    return m_parts->edits.updateChannel(channel, return_code);
}

// Takes the parent's id and none for the new channel, whose properties are those staged under 0.
// To create one beneath channel 5, set them with id 0 and then pass 5 here.
Error ServerConnectionHandler::createChannel(ChannelID parent, const char* return_code) {
    return m_parts->edits.createChannel(parent, return_code);
}

Error ServerConnectionHandler::setServerVariableAsInt(std::uint64_t server, std::size_t index, int value) {
    return m_parts->edits.set_server_property(server, index, value);
}

Error ServerConnectionHandler::setServerVariableAsUInt64(std::uint64_t server, std::size_t index, std::uint64_t value) {
    return m_parts->edits.set_server_property(server, index, value);
}

Error ServerConnectionHandler::setServerVariableAsDouble(std::uint64_t server, std::size_t index, double value) {
    return m_parts->edits.set_server_property(server, index, value);
}

Error ServerConnectionHandler::setServerVariableAsString(std::uint64_t server, std::size_t index,
                                                         const std::string& value) {
    return m_parts->edits.set_server_property(server, index, value);
}

Error ServerConnectionHandler::updateServer(std::uint64_t server, const char* return_code) {
    return m_parts->edits.updateServer(server, return_code);
}

Error ServerConnectionHandler::setWhisperList(std::span<const ChannelID> channels, std::span<const ClientID> clients,
                                              bool clear) {
    return m_parts->voice_sender.setWhisperList(channels, clients, clear);
}

// The braces fill the target in the order type, mode, id. The first two are both 8-bit numbers, so
// the compiler would not notice a swap.
Error ServerConnectionHandler::setGroupWhisperTarget(std::uint8_t type, std::uint8_t target_mode,
                                                     std::uint64_t target_id) {
    return m_parts->voice_sender.setGroupWhisperTarget({type, target_mode, target_id});
}

void ServerConnectionHandler::setLocalTestMode(LocalTestMode mode) {
    m_parts->voice_sender.setLocalTestMode(mode);
}

// Not the inverse of the setter: loopback-only reads as true, and the other modes cannot be told
// apart from the result.
bool ServerConnectionHandler::getLocalTestMode() const {
    return m_parts->voice_sender.getLocalTestMode();
}

// With the next two methods, this is the audio layer's way to `voice_sender`. `Capture_Binding` is
// built without a reference to that part, so the calls come in through the handler's overrides.
audio::Voice_Generation_State ServerConnectionHandler::should_generate_voice_data(bool currently_talking) {
    return m_parts->voice_sender.should_generate_voice_data(currently_talking);
}

Error ServerConnectionHandler::sendSoundPacket(Byte_View frame, CodecType codec) {
    return m_parts->voice_sender.sendSoundPacket(frame, codec);
}

void ServerConnectionHandler::talkStatusChanged(TalkStatus status) {
    m_parts->voice_sender.talkStatusChanged(status);
}

Error ServerConnectionHandler::set_clients_mute(bool mute, std::span<const ClientID> clients, const char* return_code) {
    return m_parts->voice_receiver.set_clients_mute(mute, clients, return_code);
}

Error ServerConnectionHandler::allowWhispersFrom(ClientID client) {
    return m_parts->voice_receiver.allowWhispersFrom(client);
}

Error ServerConnectionHandler::removeFromAllowedWhispersFrom(ClientID client) {
    return m_parts->voice_receiver.removeFromAllowedWhispersFrom(client);
}

void ServerConnectionHandler::setWhisperReceiveWhitelist(std::span<const ClientID> clients) {
    m_parts->voice_receiver.setWhisperReceiveWhitelist(clients);
}

std::vector<ClientID> ServerConnectionHandler::getWhisperReceiveWhitelist() const {
    return m_parts->voice_receiver.getWhisperReceiveWhitelist();
}

bool ServerConnectionHandler::isWhisperReceiveWhitelisted(ClientID client) const {
    return m_parts->voice_receiver.isWhisperReceiveWhitelisted(client);
}

void ServerConnectionHandler::clientStoppedTalking(ClientID client, bool whisper) {
    m_parts->voice_receiver.clientStoppedTalking(client, whisper);
}

Error ServerConnectionHandler::registerCaptureDevice(const std::string& mode, const std::string& device_id) {
    return m_parts->capture.registerCaptureDevice(mode, device_id);
}

// Also runs from the destructor, so it must not come to depend on what has ended there before it,
// such as the sockets or `alive`.
Error ServerConnectionHandler::unregisterCaptureDevice() {
    return m_parts->capture.unregisterCaptureDevice();
}

Error ServerConnectionHandler::setActive() {
    return m_parts->capture.setActive();
}

Error ServerConnectionHandler::getPreProcessorInfoValueFloat(std::string_view name, float& value) const {
    return m_parts->capture.getPreProcessorInfoValueFloat(name, value);
}

Error ServerConnectionHandler::getPreProcessorConfigValue(std::string_view name, std::string& value) const {
    return m_parts->capture.getPreProcessorConfigValue(name, value);
}

Error ServerConnectionHandler::setPreProcessorConfigValue(std::string_view name, std::string_view value) {
    return m_parts->capture.setPreProcessorConfigValue(name, value);
}

Error ServerConnectionHandler::setKeyPressedDuringChunk() {
    return m_parts->capture.setKeyPressedDuringChunk();
}

Error ServerConnectionHandler::getEncoderConfigValue(std::string_view name, std::string& value) const {
    return m_parts->capture.getEncoderConfigValue(name, value);
}

Error ServerConnectionHandler::internalSetActive() {
    return m_parts->capture.internalSetActive();
}

void ServerConnectionHandler::onCaptureDeviceClosed() {
    m_parts->capture.onCaptureDeviceClosed();
}

Error ServerConnectionHandler::registerPlaybackDevice(const std::string& mode, const std::string& device_id) {
    return m_parts->playback.registerPlaybackDevice(mode, device_id);
}

Error ServerConnectionHandler::unregisterPlaybackDevice() {
    return m_parts->playback.unregisterPlaybackDevice();
}

// Begins a shutdown in three steps: the flag is set here, the audio layer asks for it with
// `isPlaybackShuttingDown`, and it reports the end with `playbackShutdownComplete`.
void ServerConnectionHandler::setPlaybackShutdown() {
    m_parts->playback.setPlaybackShutdown();
}

// `call` takes a pointer to a member of `Playback_Base` with its arguments, so a plain device
// operation needs no method of its own in the binding. Where the binding does have one, as for
// `setPlaybackConfigValue`, use that, or the work it adds is skipped.
Error ServerConnectionHandler::playWaveFile(const char* path) {
    return m_parts->playback.call(&Playback_Base::play_wave_file, path);
}

Error ServerConnectionHandler::playWaveFileHandle(const char* path, bool loop, std::uint64_t* handle) {
    return m_parts->playback.playWaveFileHandle(path, loop, handle);
}

Error ServerConnectionHandler::pauseWaveFileHandle(std::uint64_t handle, bool pause) {
    return m_parts->playback.call(&Playback_Base::pause_wave_file_handle, handle, pause);
}

Error ServerConnectionHandler::closeWaveFileHandle(std::uint64_t handle) {
    return m_parts->playback.call(&Playback_Base::close_wave_file_handle, handle);
}

// The three vectors have the same type, so their order must be kept in step with the device method
// by hand.
Error ServerConnectionHandler::systemset3DListenerAttributes(const ZVX_VECTOR* position, const ZVX_VECTOR* forward,
                                                             const ZVX_VECTOR* up) {
    return m_parts->playback.call(&Playback_Base::set_3D_listener_attributes, position, forward, up);
}

Error ServerConnectionHandler::set3DWaveAttributes(std::uint64_t handle, const ZVX_VECTOR* position) {
    return m_parts->playback.call(&Playback_Base::set_3D_wave_attributes, handle, position);
}

Error ServerConnectionHandler::systemset3DSettings(float distance_factor, float rolloff_scale) {
    return m_parts->playback.call(&Playback_Base::set_3D_settings, distance_factor, rolloff_scale);
}

Error ServerConnectionHandler::channelset3DAttributes(ClientID client, const ZVX_VECTOR* position) {
    return m_parts->playback.channelset3DAttributes(client, position);
}

// The answer comes back through `value`, so `call` has to pass it on as a reference; a copy would
// leave the caller's variable unchanged.
Error ServerConnectionHandler::getPlaybackConfigValueAsFloat(std::string_view name, float& value) const {
    return m_parts->playback.call(&Playback_Base::get_config_value_as_float, name, value);
}

Error ServerConnectionHandler::setPlaybackConfigValue(std::string_view name, std::string_view value) {
    return m_parts->playback.setPlaybackConfigValue(name, value);
}

Error ServerConnectionHandler::setClientVolumeModifier(ClientID client, float decibels) {
    return m_parts->playback.setClientVolumeModifier(client, decibels);
}

// Marks the device absent instead of unregistering it, so `tempEnablePlaybackDevice` needs no mode
// or device id. Both return `ok` whether or not a device is registered.
Error ServerConnectionHandler::tempDisablePlaybackDevice() {
    m_parts->playback.set_device_present(false);
    return Error::ok;
}

Error ServerConnectionHandler::tempEnablePlaybackDevice() {
    m_parts->playback.set_device_present(true);
    return Error::ok;
}

audio::Infos3D ServerConnectionHandler::getInfos3D(ClientID client) const {
    return m_parts->playback.getInfos3D(client);
}

bool ServerConnectionHandler::isPlaybackShuttingDown() const {
    return m_parts->playback.isPlaybackShuttingDown();
}

void ServerConnectionHandler::playbackShutdownComplete() {
    m_parts->playback.playbackShutdownComplete();
}

void ServerConnectionHandler::check_integration_status() {
    m_parts->integrations.check_integration_status();
}

bool ServerConnectionHandler::request_user_subscription_info(const std::string& request) {
    return m_parts->integrations.request_user_subscription_info(request);
}

// A holder must lock the pointer for each use and let go soon, because the destructor waits for
// it. A thread that destroyed the handler while holding such a lock would wait for itself.
std::weak_ptr<audio::I_Connection_Audio> ServerConnectionHandler::weak_reference() {
    return m_parts->alive.add<I_Connection_Audio>(*this);
}

} // namespace com::zentravox::client
