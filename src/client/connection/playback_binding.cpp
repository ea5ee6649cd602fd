/*
 * Opens, drains and closes the connection's playback device and passes sound settings to the
 * engine behind it. Locks are taken in one order: device manager, playback, handler. The engine
 * pointer changes under both the playback and the handler lock, so holding either is enough to
 * read it. Several methods use call() while they hold the playback lock, which call() takes again,
 * so that mutex must be re-entrant. Shutdown goes from none to draining to complete, and a
 * successful open sets it back to none.
 */
#include "client/connection/playback_binding.hpp"

#include <algorithm>
#include <cmath>

#include "audio/device/audio.hpp"
#include "audio/device/sound_device_manager.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "audio/playback/mix/comfort_noise.hpp"
#include "client/connection/device_retry.hpp"

namespace com::zentravox::client {
namespace {

using audio::Playback_Base;
using Device_Lock = audio::Sound_Device_Manager::Lock;

constexpr float quietest_client_db = -30;
constexpr float loudest_client_db = 40;

} // namespace

Error Playback_Binding::registerPlaybackDevice(const std::string& mode, const std::string& device_id) {
    // The locks are taken inside open, so none of them is held between attempts.
    return open_patiently([&] { return open(mode, device_id); });
}

Error Playback_Binding::open(const std::string& mode, const std::string& device_id) {
    auto& manager = layer().sound_device_manager();
    const Device_Lock devices(&manager);
    const std::lock_guard lock(m_state.m_playbackMutex);
    Playback_Base* engine = nullptr;
    DecodeManager* decoders = nullptr;
    if (auto error = manager.openPlaybackDevice(engine, decoders, &m_state.audio_face, mode, device_id)) return error;

    m_shutdown = Shutdown::none;
    // The engine must be stored before follow_dimming, whose call() does nothing without it. If
    // opening failed, this point is not reached and the earlier state stands.
    store(engine, decoders);
    follow_dimming();
    m_own.announce_hardware(CLIENT_OUTPUT_HARDWARE, true);
    return Error::ok;
}

Error Playback_Binding::unregisterPlaybackDevice() {
    {
        const Device_Lock devices(&layer().sound_device_manager());
        const std::lock_guard lock(m_state.m_playbackMutex);
        close();
    }
    // Both locks are released by now; waiting under them would block every other user of the
    // devices for as long as closing takes.
    return layer().sound_device_manager().waitForClosedDevices();
}

void Playback_Binding::close() {
    // Expects the device and playback locks to be held. The pointers go first, so nobody finds the
    // engine through them once the manager closes the device.
    store(nullptr, nullptr);
    layer().sound_device_manager().closePlaybackDevice(&m_state.audio_face);
    // After set_device_present(false) the server has already been told, and no second update is
    // made.
    if (m_own.has_hardware(CLIENT_OUTPUT_HARDWARE)) m_own.announce_hardware(CLIENT_OUTPUT_HARDWARE, false);
}

void Playback_Binding::store(Playback_Base* engine, DecodeManager* decoders) {
    const auto lock = m_state.lock();
    m_state.m_pPlayBack = engine;
    m_state.m_pDecodeManager = decoders;
}

void Playback_Binding::set_device_present(bool present) {
    const std::lock_guard lock(m_state.m_playbackMutex);
    if (!m_state.m_pPlayBack) return;
    // The registration and its pointers stay as they are; the engine is only paused or resumed for
    // this connection.
    call(present ? &Playback_Base::temp_enable : &Playback_Base::temp_disable);
    m_own.announce_hardware(CLIENT_OUTPUT_HARDWARE, present);
}

void Playback_Binding::setPlaybackShutdown() {
    {
        const std::lock_guard lock(m_state.m_playbackMutex);
        // A finished shutdown also counts as shutting down, so a repeated call does nothing until
        // a device is opened again.
        if (isPlaybackShuttingDown() || !m_state.m_pPlayBack) return;
        m_shutdown = Shutdown::draining;
        // If sound is still playing, the state stays at draining and a later call of
        // playbackShutdownComplete finishes the work.
        if (!m_state.m_pPlayBack->is_shutdown_complete(m_state.m_serverConnectionHandlerID)) return;
    }
    // Runs after the playback lock is released, because it takes the device lock first. Taking
    // that one while holding the playback lock would reverse the order used in open and could
    // deadlock.
    playbackShutdownComplete();
}

void Playback_Binding::playbackShutdownComplete() {
    {
        const Device_Lock devices(&layer().sound_device_manager());
        const std::lock_guard lock(m_state.m_playbackMutex);
        // Another thread may have completed it, and the host may even have opened the next device.
        if (m_shutdown != Shutdown::draining) return;
        // Set under the lock before closing, so of several threads that arrive here only one
        // closes the device and posts the event.
        m_shutdown = Shutdown::complete;
        close();
    }
    layer().sound_device_manager().waitForClosedDevices();
    m_state.events.post_without_fail(&ClientUIFunctions::onPlaybackShutdownCompleteEvent);
}

Error Playback_Binding::playWaveFileHandle(const char* path, bool loop, std::uint64_t* handle) {
    if (!handle) return Error::missing_required_parameter;
    // Missing output hardware is no error here: nothing is played and the handle is not written.
    if (!m_own.has_hardware(CLIENT_OUTPUT_HARDWARE)) return Error::ok;
    return call(&Playback_Base::play_wave_file_handle, path, loop, handle);
}

Error Playback_Binding::setPlaybackConfigValue(std::string_view name, std::string_view value) {
    if (auto error = call(&Playback_Base::set_config_value, name, value)) return error;
    if (name == audio::playback::comfort_noise_enabled_key || name == audio::playback::comfort_noise_volume_key) {
        layer().playback_manager().update_device_config_value(&m_state.audio_face, name);
    }
    return Error::ok;
}

Error Playback_Binding::channelset3DAttributes(ClientID id, const ZVX_VECTOR* position) {
    // Held over both the storing and the engine call. Otherwise two threads could store in one
    // order and reach the engine in the other, leaving it with the older position.
    const std::lock_guard in_order(m_state.m_playbackMutex);
    auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    Client* client = m_state.client(id);
    if (!client) return Error::invalid_client_id;
    client->set3dAttributes(position);
    const audio::Infos3D stored = client->getInfos3D();
    // The engine is called without the handler lock, using the copy made above; the playback lock
    // still keeps the order.
    lock.unlock();
    return call(&Playback_Base::update_3D_attributes, id, stored);
}

Error Playback_Binding::setClientVolumeModifier(ClientID id, float decibels) {
    // NaN would pass through std::clamp unchanged, so it is caught first and becomes 40. Otherwise
    // 55 becomes 40 and -100 becomes -30.
    decibels = std::isnan(decibels) ? loudest_client_db : std::clamp(decibels, quietest_client_db, loudest_client_db);
    const std::lock_guard in_order(m_state.m_playbackMutex);
    auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    Client* client = m_state.client(id);
    if (!client) return Error::invalid_client_id;
    client->setVariableAsDouble(CLIENT_VOLUME_MODIFICATOR, decibels);
    lock.unlock();
    // Without a registration this still succeeds, since the value is already stored with the
    // client.
    return m_state.m_pPlayBack ? call(&Playback_Base::set_client_volume_modifier, id, decibels) : Error::ok;
}

audio::Infos3D Playback_Binding::getInfos3D(ClientID id) const {
    if (id == 0) return {};
    const auto lock = m_state.lock();
    if (!m_state.m_pChanClients) m_state.log.warning("Trying to get Infos3D while not connected");
    const Client* client = m_state.client(id);
    return client ? client->getInfos3D() : audio::Infos3D{};
}

void Playback_Binding::forget_clients(std::span<const ClientID> clients) {
    // Results are ignored, as without a registration there is no engine that could remember these
    // clients.
    for (const ClientID client : clients) call(&Playback_Base::handle_client_left_visibility, client);
}

void Playback_Binding::follow_dimming() {
    const std::lock_guard in_order(m_state.m_playbackMutex);
    auto lock = m_state.lock();
    const double decibels =
        m_state.m_pcurServerVariables.getVariableAsDouble(VIRTUALSERVER_PRIORITY_SPEAKER_DIMM_MODIFICATOR);
    lock.unlock();
    call(&Playback_Base::set_priority_speaker_dimm_factor, static_cast<float>(decibels));
}

void Playback_Binding::follow_connect_status() {
    // Only the key is passed, not a value.
    layer().playback_manager().update_device_config_value(&m_state.audio_face,
                                                          audio::playback::comfort_noise_enabled_key);
}

} // namespace com::zentravox::client
