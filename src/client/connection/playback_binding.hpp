#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "client/connection/connection_state.hpp"
#include "client/connection/own_client.hpp"

namespace com::zentravox::client {

/// The connection's registration on a playback device, and its way to the playback engine. Call it without the handler
/// lock.
class Playback_Binding {
public:
    Playback_Binding(Connection_State& state, Own_Client& own) : m_state(state), m_own(own) {}

    Error registerPlaybackDevice(const std::string& mode, const std::string& device_id);
    Error unregisterPlaybackDevice();

    /// The device has gone for now, or is back.
    void set_device_present(bool present);

    /// Refuses new sound, lets the rest play out, and then closes the device and tells the host.
    void setPlaybackShutdown();
    void playbackShutdownComplete();
    bool isPlaybackShuttingDown() const { return m_shutdown != Shutdown::none; }

    /// Runs an operation of the engine for this connection; `no_playback_device_available` without a registration.
    template <class... Parameters, class... Arguments>
    Error call(Error (audio::Playback_Base::*operation)(std::uint64_t, Parameters...), Arguments&&... arguments) const {
        const std::lock_guard lock(m_state.m_playbackMutex);
        if (!m_state.m_pPlayBack) return Error::no_playback_device_available;
        return (m_state.m_pPlayBack->*operation)(m_state.m_serverConnectionHandlerID, arguments...);
    }

    Error playWaveFileHandle(const char* path, bool loop, std::uint64_t* handle);
    Error setPlaybackConfigValue(std::string_view name, std::string_view value);

    /// These two store their value with the client, where a later registration finds it.
    Error channelset3DAttributes(ClientID id, const ZVX_VECTOR* position);
    Error setClientVolumeModifier(ClientID id, float decibels);
    audio::Infos3D getInfos3D(ClientID id) const;

    /// Has the engine drop what it has learnt of clients who have left the view.
    void forget_clients(std::span<const ClientID> clients);

    /// Hands the engine how far the server wants others dimmed under a priority speaker.
    void follow_dimming();

    /// Comfort noise is played only while a connection is up, so this follows each login and each end.
    void follow_connect_status();

private:
    enum class Shutdown { none, draining, complete };

    audio::I_Audio& layer() const { return m_state.services.audio; }
    Error open(const std::string& mode, const std::string& device_id);
    void close();
    void store(audio::Playback_Base* engine, DecodeManager* decoders);

    Connection_State& m_state;
    Own_Client& m_own;

    /// Written under the playback lock.
    std::atomic<Shutdown> m_shutdown = Shutdown::none;
};

} // namespace com::zentravox::client
