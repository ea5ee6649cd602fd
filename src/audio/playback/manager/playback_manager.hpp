#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/common/decode_manager.hpp"
#include "audio/common/device_manager_interface.hpp"
#include "audio/playback/engine/generic_playback.hpp"

namespace com::zentravox::audio {

class Device_Mixer_Info;

/// What the library asks of the playback manager, beyond what the device layer does.
class Playback_Manager_Base : public I_Device_Manager {
public:
    /// Has a comfort-noise setting worked out anew for the connection's device, if it has one.
    virtual void update_device_config_value(I_Connection_Audio* connection, std::string_view key) = 0;

    /// One of the jitter-buffer statistics of a client who is talking.
    virtual Error get_jitter_buffer_value_as_int(std::uint64_t connection_id, std::uint16_t client_id,
                                                 std::string_view key, int* result) const = 0;
};

/// Connects the connections that play sound to the playback devices, with one mixer for each device in use. It owns
/// the playback engine and the decoders. Any thread may call it, and no call waits for a render.
class Playback_Manager final : public Playback_Manager_Base {
public:
    explicit Playback_Manager(Playback_Callbacks callbacks = {}, const Clock& clock = Clock::steady());

    /// Every device must have stopped, and every connection been unregistered.
    ~Playback_Manager() override;

    /// Sets `engine` and `decoders` on success, and clears them otherwise.
    /// @param follows_default  The connection asked for the default device, and moves with it.
    Error register_device(Playback_Base*& engine, DecodeManager*& decoders, I_Connection_Audio* connection,
                          const Device_Ident& device, bool follows_default);
    Device_Ident unregister_device(I_Connection_Audio* connection) override;

    bool device_registered(const Device_Ident& device) const override;
    Device_Registration_State get_device_registration_state(const Device_Ident& device) const override;
    Current_Device get_current_device(I_Connection_Audio* connection) const override;
    std::set<I_Connection_Audio*> get_all_sch_for_device(const Device_Ident& device) const;

    /// Marks a device's registrations as usable or not. Returns the connections for which that is a change.
    std::vector<I_Connection_Audio*> set_temp_enabled_state(const Device_Ident& device, bool enabled);

    /// Moves the registrations that follow the default device of this device's mode onto it.
    void switch_default_device(const Device_Ident& device);

    /// Renders one period of a device at 48 kHz, and sets a bit of the fill mask for each channel that holds sound.
    /// `no_playback_device_available` if nobody is registered on it; `there_is_no_sound_data_for_this_period` if all
    /// are silent.
    Error fill_sound_buffer(const Device_Ident& device, const SpeakerChannelInfo& layout, std::int16_t* samples,
                            int frames, std::uint32_t& fill_mask);

    void update_device_config_value(I_Connection_Audio* connection, std::string_view key) override;
    Error get_jitter_buffer_value_as_int(std::uint64_t connection_id, std::uint16_t client_id, std::string_view key,
                                         int* result) const override;

    Playback_Base& playback_base() { return m_engine; }
    DecodeManager& decode_manager() { return m_decode_manager; }

private:
    struct PlaybackItem {
        std::uint64_t m_connection_id;
        Device_Ident m_device;
        bool m_follows_default;
        bool m_temp_disabled_state = false;
    };

    void attach(const PlaybackItem& item);
    void detach(const PlaybackItem& item);
    Device_Mixer_Info& get_create_device_mixer(const Device_Ident& device);
    void on_device_dsp_computed(const Device_Ident& device, std::string_view key, Device_Config_Value value);

    /// Taken before the mixer lock, and before any lock of the engine.
    mutable std::mutex m_registration_mutex;
    std::map<I_Connection_Audio*, PlaybackItem> m_playback_items;

    /// Not held while a mixer renders.
    std::mutex m_mixer_mutex;
    std::map<Device_Ident, std::unique_ptr<Device_Mixer_Info>> m_device_mixer;

    GenericPlayback m_engine;
    DecodeManager m_decode_manager;
};

} // namespace com::zentravox::audio
