#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <zentravox/types.h>

#include "audio/common/connection_audio.hpp"
#include "client/connection/connection_services.hpp"
#include "client/connection/login_request.hpp"
#include "client/filetransfer/file_transfers.hpp"
#include "common/chanclients/ids.hpp"
#include "common/commands/parameter_builder.hpp"
#include "common/errors/error.hpp"
#include "common/net/sc_body.hpp"

namespace com::zentravox {
class PacketHandler;
}

namespace com::zentravox::client {

/// The client library's object for one server. It connects any number of times, mirrors what the server tells it,
/// sends the host's requests and voice, and binds the connection to sound devices. Each group of operations below is
/// the work of the collaborator that it names.
///
/// Any thread may call it. A `return_code` may be null. A property index that its table does not have gives
/// `invalid_parameter`; which properties a host may set is the caller's concern.
class ServerConnectionHandler final : public SCBody, public audio::I_Connection_Audio {
public:
    /// @param local_port  0 lets the system choose.
    /// @param error       `unable_to_bind_network_port`, after which the handler is only good for destroying.
    ServerConnectionHandler(std::uint64_t id, const Connection_Services& services, int local_port, Error& error);

    /// Closes the devices and sockets without a word to the server. It waits for the library's own threads to leave
    /// the handler, so it must not run on a socket, timer or audio thread.
    ~ServerConnectionHandler() override;

    std::uint64_t getSCBodyID() const override;
    ConnectStatus getConnectStatus() const override;
    ClientID getClientID() const; ///< 0 before the login.
    int protocolVersion() const;  ///< -1 before the login.
    PacketHandler& getPacketHandler();

    /// @name Connecting: `Connector`
    /// @{
    Error startConnection(Login_Request request);
    Error stopConnection(const std::string& quit_message);
    std::string encryptClientPassword(const std::string& password) const;
    /// @}

    /// @name Requests: `Command_Sender`
    /// @{
    Error sendCommandPacket(const ParameterBuilder& command, const char* return_code);

    /// Counts the handler's connections. A request that is sent later, on behalf of one made now, is bound to it.
    std::uint64_t connection_attempt() const;
    /// `not_connected` once the connection that `attempt` counts has ended, even if another has begun since.
    Error sendCommandPacketOnConnection(std::uint64_t attempt, const ParameterBuilder& command,
                                        const char* return_code);
    /// Asks the server what it has stored of an upload's file, for the file manager.
    Error ask_stored_size(const Size_Question& question);
    Error sendCommandLowPacket(const ParameterBuilder& command, const char* return_code);
    Error sendRequestKick(std::span<const ClientID> clients, std::string_view message, ReasonID reason,
                          const char* return_code);
    Error requestConnectionInfo(ClientID client, const char* return_code);
    /// @}

    /// @name The own client: `Own_Client`
    /// @{
    Error getClientSelfVariableAsInt(std::size_t index, int& value) const;
    Error getClientSelfVariableAsUTF8String(std::size_t index, std::string& value) const;
    Error setClientSelfVariableAsInt(std::size_t index, int value) override;
    Error setClientSelfVariableAsUTF8String(std::size_t index, const std::string& value);
    Error updateSelfClient(const char* return_code) override;
    Error updateSelfClientRecordingStatus(bool recording);
    /// @}

    /// @name Reading the mirror: `Mirror_Queries`
    /// Lists are appended to.
    /// @{
    Error getClientVariableAsInt(ClientID client, std::size_t index, int& value) const;
    Error getClientVariableAsUInt64(ClientID client, std::size_t index, std::uint64_t& value) const;
    Error getClientVariableAsUTF8String(ClientID client, std::size_t index, std::string& value) const;
    Error getClientIDList(FastCountList<ClientID>& list) const;
    Error getChannelOfClient(ClientID client, ChannelID& channel) const;
    Error mayRequestClientVariables(ClientID client);

    Error getChannelVariableAsInt(ChannelID channel, std::size_t index, int& value) const;
    Error getChannelVariableAsUInt64(ChannelID channel, std::size_t index, std::uint64_t& value) const;
    Error getChannelVariableAsUTF8String(ChannelID channel, std::size_t index, std::string& value) const;
    Error getChannelIDList(std::vector<ChannelID>& list) const;
    Error getChannelClientIDList(ChannelID channel, FastCountList<ClientID>& list) const;
    Error getParentChannelOfChannel(ChannelID channel, ChannelID& parent) const;
    Error getChannelIDfromPath(const std::string& path, ChannelID& channel) const;
    Error getChannelEmptySecs(ChannelID channel, int& seconds) const;

    Error getServerVariableAsInt(std::size_t index, int& value) const;
    Error getServerVariableAsUInt64(std::size_t index, std::uint64_t& value) const;
    Error getServerVariableAsUTF8String(std::size_t index, std::string& value) const;
    /// @}

    /// @name Figures of connections: `Connection_Figures`
    /// Client 0 is the own one.
    /// @{
    Error getConnectionVariableAsUInt64(ClientID client, std::size_t index, std::uint64_t& value) const;
    Error getConnectionVariableAsDouble(ClientID client, std::size_t index, double& value) const;
    Error getConnectionVariableAsString(ClientID client, std::size_t index, std::string& value) const;
    Error cleanupCachedConnectionInfo(ClientID client);
    Error getServerConnectionVariableAsUInt64(std::size_t index, std::uint64_t& value) const;
    Error getServerConnectionVariableAsFloat(std::size_t index, float& value) const;
    /// @}

    /// @name Edits: `Staged_Edits`
    /// Channel 0 stages a channel to be created. A text that does not convert gives `convert_error`.
    /// @{
    Error setChannelVariableAsInt(ChannelID channel, std::size_t index, int value);
    Error setChannelVariableAsUInt64(ChannelID channel, std::size_t index, std::uint64_t value);
    Error setChannelVariableAsUTF8String(ChannelID channel, std::size_t index, const std::string& value);
    Error updateChannel(ChannelID channel, const char* return_code);
    Error createChannel(ChannelID parent, const char* return_code);

    Error setServerVariableAsInt(std::uint64_t server, std::size_t index, int value);
    Error setServerVariableAsUInt64(std::uint64_t server, std::size_t index, std::uint64_t value);
    Error setServerVariableAsDouble(std::uint64_t server, std::size_t index, double value);
    Error setServerVariableAsString(std::uint64_t server, std::size_t index, const std::string& value);
    Error updateServer(std::uint64_t server, const char* return_code);
    /// @}

    /// @name The own voice: `Voice_Sender`
    /// @{
    /// More than 64 in either list give `invalid_parameter_size`.
    /// @param clear  Return to normal voice. Without it, two empty lists whisper to nobody.
    Error setWhisperList(std::span<const ChannelID> channels, std::span<const ClientID> clients, bool clear);
    Error setGroupWhisperTarget(std::uint8_t type, std::uint8_t target_mode, std::uint64_t target_id);
    void setLocalTestMode(LocalTestMode mode);
    bool getLocalTestMode() const; ///< Whether it is `LOCAL_TEST_LOOPBACK_ONLY`.

    audio::Voice_Generation_State should_generate_voice_data(bool currently_talking) override;
    Error sendSoundPacket(Byte_View frame, CodecType codec) override;
    void talkStatusChanged(TalkStatus status) override;
    /// @}

    /// @name The voices of others: `Voice_Receiver`
    /// @{
    Error set_clients_mute(bool mute, std::span<const ClientID> clients, const char* return_code);

    /// Client 0 stands for everybody, and is no part of the list.
    Error allowWhispersFrom(ClientID client);
    Error removeFromAllowedWhispersFrom(ClientID client);
    void setWhisperReceiveWhitelist(std::span<const ClientID> clients);
    std::vector<ClientID> getWhisperReceiveWhitelist() const;
    bool isWhisperReceiveWhitelisted(ClientID client) const;

    void clientStoppedTalking(ClientID client, bool whisper) override;
    /// @}

    /// @name The capture device: `Capture_Binding`
    /// @{
    Error registerCaptureDevice(const std::string& mode, const std::string& device_id);
    Error unregisterCaptureDevice();
    Error setActive();
    Error getPreProcessorInfoValueFloat(std::string_view name, float& value) const;
    Error getPreProcessorConfigValue(std::string_view name, std::string& value) const;
    Error setPreProcessorConfigValue(std::string_view name, std::string_view value);
    Error setKeyPressedDuringChunk();
    Error getEncoderConfigValue(std::string_view name, std::string& value) const;

    Error internalSetActive() override;
    void onCaptureDeviceClosed() override;
    /// @}

    /// @name The playback device: `Playback_Binding`
    /// @{
    Error registerPlaybackDevice(const std::string& mode, const std::string& device_id);
    Error unregisterPlaybackDevice();
    void setPlaybackShutdown();

    Error playWaveFile(const char* path);
    Error playWaveFileHandle(const char* path, bool loop, std::uint64_t* handle);
    Error pauseWaveFileHandle(std::uint64_t handle, bool pause);
    Error closeWaveFileHandle(std::uint64_t handle);

    Error systemset3DListenerAttributes(const ZVX_VECTOR* position, const ZVX_VECTOR* forward, const ZVX_VECTOR* up);
    Error set3DWaveAttributes(std::uint64_t handle, const ZVX_VECTOR* position);
    Error systemset3DSettings(float distance_factor, float rolloff_scale);
    Error channelset3DAttributes(ClientID client, const ZVX_VECTOR* position);

    Error getPlaybackConfigValueAsFloat(std::string_view name, float& value) const;
    /// Also passes a comfort-noise setting on to the device.
    Error setPlaybackConfigValue(std::string_view name, std::string_view value);
    Error setClientVolumeModifier(ClientID client, float decibels);

    Error tempDisablePlaybackDevice() override;
    Error tempEnablePlaybackDevice() override;
    audio::Infos3D getInfos3D(ClientID client) const override;
    bool isPlaybackShuttingDown() const override;
    void playbackShutdownComplete() override;
    /// @}

    /// @name The host's integrations: `Integrations`
    /// @{
    void check_integration_status();
    bool request_user_subscription_info(const std::string& request);
    /// @}

    /// @name For the packet engine and the audio layer
    /// @{
    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) override;
    void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase*, std::uint64_t) override;
    void inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase*, std::uint64_t) override;

    /// It owns nothing: the destructor waits for whoever has locked it.
    std::weak_ptr<I_Connection_Audio> weak_reference() override;
    /// @}

private:
    struct Parts;

    const std::unique_ptr<Parts> m_parts;
};

} // namespace com::zentravox::client
