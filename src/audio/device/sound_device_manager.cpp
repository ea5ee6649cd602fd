#include "audio/device/sound_device_manager.hpp"

#include <exception>

#include "audio/backend/logging.hpp"
#include "audio/device/capture_state.hpp"
#include "audio/device/playback_state.hpp"
#include "audio/device/sound_device_manager_parts.hpp"
#include "base/scope_exit.hpp"

namespace com::zentravox::audio {

Sound_Device_Manager::Sound_Device_Manager(Capture_Manager& capture_manager, Playback_Manager& playback_manager,
                                           Device_List_Changed_Callback device_list_changed,
                                           std::string_view resources_folder, const Sound_Platform& platform)
    : m_device_list_changed(device_list_changed),
      m_parts(std::make_unique<Parts>(*this, capture_manager, playback_manager)) {
    Scope_Exit unload_on_failure([this] { unload_backends(); });
    get_sound_backends(resources_folder, platform);
    unload_on_failure.release();
}

Sound_Device_Manager::~Sound_Device_Manager() {
    unload_backends();
}

std::vector<std::string> Sound_Device_Manager::getModeList(Direction) const {
    return m_parts->table.getModeList();
}

std::string Sound_Device_Manager::getDefaultMode(Direction) const {
    return m_parts->table.getDefaultMode();
}

Audio_Device_Info Sound_Device_Manager::getDefaultDevice(Direction direction, std::string_view mode) const {
    return m_parts->table.getDefaultDevice(direction, mode);
}

std::vector<Audio_Device_Info> Sound_Device_Manager::getDeviceList(Direction direction, std::string_view mode) {
    const Lock lock(this);
    return m_parts->table.getDeviceList(direction, mode);
}

Error Sound_Device_Manager::openPlaybackDevice(Playback_Base*& playback, DecodeManager*& decode_manager,
                                               I_Connection_Audio* connection, const std::string& mode,
                                               const std::string& device_id) {
    if (!connection) return Error::invalid_parameter;
    return locked_parts().connections.open_playback(playback, decode_manager, connection, {mode, device_id});
}

Error Sound_Device_Manager::openCaptureDevice(PreProcessBase*& pre_processor, Encode_Base*& encoder,
                                              I_Connection_Audio* connection, unsigned codec, unsigned quality,
                                              const std::string& mode, const std::string& device_id) {
    if (!connection) return Error::invalid_parameter;
    return locked_parts().connections.open_capture(pre_processor, encoder, connection, codec, quality,
                                                   {mode, device_id});
}

Error Sound_Device_Manager::closePlaybackDevice(I_Connection_Audio* connection) {
    locked_parts().connections.close(connection, MODE_PLAYBACK);
    return Error::ok;
}

Error Sound_Device_Manager::closeCaptureDevice(I_Connection_Audio* connection) {
    locked_parts().connections.close(connection, MODE_CAPTURE);
    return Error::ok;
}

Error Sound_Device_Manager::associateAECDevice(const std::string& mode_id, const std::string& capture_device_id,
                                               const std::string& playback_device_id) {
    ZVX_ASSERT(!(mode_id.empty() || capture_device_id.empty()), device_log.name);
    Parts& parts = locked_parts();
    if (!parts.table.has_mode(mode_id)) return Error::device_not_registered_known;
    if (!parts.table.find(mode_id, capture_device_id)) return Error::invalid_capture_device;
    return parts.opener.internal_associate_aec_device({mode_id, capture_device_id}, playback_device_id);
}

Error Sound_Device_Manager::registerCustomDevice(std::string_view device_id, std::string_view display_name,
                                                 int capture_rate, std::uint32_t capture_mask, int playback_rate,
                                                 std::uint32_t playback_mask) {
    return locked_parts().custom_devices.add({std::string(device_id), std::string(display_name)},
                                             {capture_rate, capture_mask}, {playback_rate, playback_mask});
}

Error Sound_Device_Manager::unregisterCustomDevice(std::string_view device_id) {
    return locked_parts().custom_devices.remove(device_id);
}

Error Sound_Device_Manager::processCustomCaptureData(std::string_view device_id, const std::int16_t* samples,
                                                     int frames) {
    const Lock lock(this);
    return m_parts->custom_devices.push_capture(device_id, samples, frames);
}

Error Sound_Device_Manager::acquireCustomPlaybackData(std::string_view device_id, std::int16_t* buffer, int frames) {
    const Lock lock(this);
    return m_parts->custom_devices.pull_playback(device_id, buffer, frames);
}

void Sound_Device_Manager::onGlobalNotify(std::string_view backend, int notify_type, std::string_view device_id,
                                          int value) {
    const Backend_Call call(Backend_Call::other);
    // A backend may notify from inside a call that we make under the lock.
    run_unlocked([this, device = Device_Ident{std::string(backend), std::string(device_id)}, notify_type, value] {
        Device_Notifications::Changed_Lists changed;
        try {
            const Lock lock(this);
            changed = m_parts->notifications.handle(device, notify_type, value);
        } catch (const std::exception& failure) {
            device_log.error(device.mode, " - ", failure.what());
        }
        if (!m_device_list_changed) return;
        for (const Direction direction : changed) m_device_list_changed(device.mode.c_str(), direction);
    });
}

int Sound_Device_Manager::onGetPlaybackData(std::string_view backend, std::string_view device_id,
                                            const zvxsoundbackend_playbackParams& params) {
    const Backend_Call call(Backend_Call::processing);
    const auto opening = m_parts->table.opening(backend, device_id, MODE_PLAYBACK);
    if (!opening || opening->m_playback_state->acquirePlaybackData(params)) return 0;
    return params.sampleCount;
}

void Sound_Device_Manager::onProcessCaptureData(std::string_view backend, std::string_view device_id,
                                                const zvxsoundbackend_captureParams& captured,
                                                const zvxsoundbackend_captureParams* echo) {
    const Backend_Call call(Backend_Call::processing);
    const auto opening = m_parts->table.opening(backend, device_id, MODE_CAPTURE);
    if (opening) opening->m_capture_state->processSound(captured, echo, opening->m_echo_state.get());
}

void Sound_Device_Manager::onMessage(std::string_view backend, std::string_view detail, std::string_view message,
                                     int level) {
    const Backend_Call call(Backend_Call::other);
    const bool known = level >= MESSAGELEVEL_CRITICAL && level <= MESSAGELEVEL_DEVEL;
    Log_Channel{backend}.write(known ? static_cast<LogLevel>(level) : LogLevel_ERROR, message, " - ", detail);
}

Sound_Device_Manager::Parts& Sound_Device_Manager::locked_parts() {
    ZVX_ASSERT(is_locked_by_this_thread(), device_log.name);
    return *m_parts;
}

} // namespace com::zentravox::audio
