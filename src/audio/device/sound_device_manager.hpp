#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/backend/i_sound_backend.hpp"
#include "audio/backend/sound_backend_notify_interface.hpp"
#include "audio/backend/sound_device_manager_base.hpp"
#include "audio/backend/sound_platform.hpp"
#include "audio/device/direction.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox {
class DecodeManager;
}

namespace com::zentravox::audio {

class Capture_Manager;
class Encode_Base;
class I_Connection_Audio;
class Playback_Base;
class Playback_Manager;
class PreProcessBase;

/// The one registry of sound devices. They are grouped into modes: one for each backend, and "custom" for the devices
/// that the host serves itself. Wherever a mode or a device is looked up, the empty ID means the default.
///
/// Mind which operations take the `Lock` and which need it held: it does not nest.
class Sound_Device_Manager final : public Sound_Device_Manager_Base, private SoundBackendNotifyInterface {
public:
    using enum Direction;

    /// Loads the backends, unless the resources folder is "nosound". The callback may be null.
    Sound_Device_Manager(Capture_Manager& capture_manager, Playback_Manager& playback_manager,
                         Device_List_Changed_Callback device_list_changed, std::string_view resources_folder,
                         const Sound_Platform& platform = native_sound_platform());

    /// Closes the devices that are still open.
    ~Sound_Device_Manager() override;

    /// These three may be called with any lock held. What does not exist is answered with empty texts.
    std::vector<std::string> getModeList(Direction direction) const;
    std::string getDefaultMode(Direction direction) const;
    Audio_Device_Info getDefaultDevice(Direction direction, std::string_view mode) const;

    /// Takes the `Lock`.
    std::vector<Audio_Device_Info> getDeviceList(Direction direction, std::string_view mode);

    /// Under the `Lock`. Registers the connection on a device, which is opened and started for its first connection.
    /// The two results are written only on success. `sound_device_was_busy` is worth another try.
    Error openPlaybackDevice(Playback_Base*& playback, DecodeManager*& decode_manager, I_Connection_Audio* connection,
                             const std::string& mode, const std::string& device_id);

    /// As above, under `SoundProcessLock` too. The two results live until the connection closes the device.
    Error openCaptureDevice(PreProcessBase*& pre_processor, Encode_Base*& encoder, I_Connection_Audio* connection,
                            unsigned codec, unsigned quality, const std::string& mode, const std::string& device_id);

    /// Under the locks of the opening. They succeed also for a connection without a device. Follow them with
    /// `waitForClosedDevices` once all locks are released.
    Error closePlaybackDevice(I_Connection_Audio* connection);
    Error closeCaptureDevice(I_Connection_Audio* connection);

    /// Under the `Lock`. Makes a playback device the echo reference of an open capture device of the same mode; an
    /// empty playback ID ends the pairing.
    Error associateAECDevice(const std::string& mode_id, const std::string& capture_device_id,
                             const std::string& playback_device_id);

    /// Under the `Lock`. A rate of 0 leaves that direction out. Samples have 16 bits.
    Error registerCustomDevice(std::string_view device_id, std::string_view display_name, int capture_rate,
                               std::uint32_t capture_mask, int playback_rate, std::uint32_t playback_mask);
    Error unregisterCustomDevice(std::string_view device_id);

    /// These two take the `Lock`. A silent period is `there_is_no_sound_data_for_this_period`, and a buffer of zeros.
    Error processCustomCaptureData(std::string_view device_id, const std::int16_t* samples, int frames);
    Error acquireCustomPlaybackData(std::string_view device_id, std::int16_t* buffer, int frames);

private:
    struct Parts;

    void onGlobalNotify(std::string_view backend, int notify_type, std::string_view device_id, int value) override;
    int onGetPlaybackData(std::string_view backend, std::string_view device_id,
                          const zvxsoundbackend_playbackParams& params) override;
    void onProcessCaptureData(std::string_view backend, std::string_view device_id,
                              const zvxsoundbackend_captureParams& captured,
                              const zvxsoundbackend_captureParams* echo) override;
    void onMessage(std::string_view backend, std::string_view detail, std::string_view message, int level) override;

    /// Loading is in backend_loading.cpp.
    void get_sound_backends(std::string_view resources_folder, const Sound_Platform& platform);
    void load_backend_static(const Built_In_Factory& factory);
    void load_backend(const std::string& path, const Sound_Platform& platform);
    bool check_backend_loaded(std::string_view name);
    void handle_backend_loaded(std::unique_ptr<I_Sound_Backend> backend);
    void unload_backends();

    /// The collaborators, for an operation whose caller must hold the `Lock`.
    Parts& locked_parts();

    const Device_List_Changed_Callback m_device_list_changed;
    const std::unique_ptr<Parts> m_parts;
};

} // namespace com::zentravox::audio
