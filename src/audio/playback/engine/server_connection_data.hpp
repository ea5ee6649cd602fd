#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "audio/common/connection_audio.hpp"
#include "audio/playback/engine/playback_callbacks.hpp"
#include "audio/playback/mix/comfort_noise.hpp"
#include "audio/playback/talker/voice_mixer.hpp"
#include "audio/playback/wave/wave_play_data.hpp"
#include "base/clock.hpp"

namespace com::zentravox::audio::playback {

/// All that one connection plays: its talkers and waves under one root mixer, its settings and its 3D listener.
///
/// Any thread may call it. A render pass lets go of the render lock around each of the host's hooks, so anything can
/// be taken out of the mix in the middle of a pass. It is then only retired; cleanup() frees it after that pass.
class Server_Connection_Data {
public:
    using Wave_Handle = Playback_Base::Wave_Handle;

    /// Connections that count towards the comfort noise of a device have one of these.
    struct Comfort_Noise {
        bool enabled = false;
        float volume_db = default_comfort_noise_db;
    };

    /// A graceful shutdown that is to be completed now.
    struct Ended_Shutdown {
        std::weak_ptr<I_Connection_Audio> connection;
        bool stale; ///< It has waited too long for the rest of the sound.
    };

    Server_Connection_Data(I_Connection_Audio& connection, DecodeManager& decoders,
                           const Playback_Callbacks& callbacks);

    /// Ends all sound for good. The connection is not used afterwards, even by a pass that is still under way.
    void disconnect();

    /// Ends all sound, and refuses talkers until temp_enable().
    void temp_disable();
    void temp_enable();

    void render(Sound_Block& out);

    /// The playback thread's work: frees what has been retired, and keeps the waves reading.
    std::optional<Ended_Shutdown> cleanup(Clock::time_point now);

    /// No talker is left, and no wave that would ever end.
    bool is_shutdown_complete() const;

    /// @param volume  A linear factor.
    bool add_sender(New_Sender sender, float volume);
    void handle_client_left_view(std::uint16_t client_id) { m_gains.forget_client(client_id); }
    void set_client_priority_speaker(std::uint16_t client_id, bool on);
    void set_client_volume_modifier(std::uint16_t client_id, float factor);
    void set_priority_speaker_dimm_factor(float factor);

    /// @param with_rolloff  Let the host's hook choose the wave's gain at a distance.
    Error play_wave_file_handle(ASyncFileIOThread& io, const char* path, bool loop, bool with_rolloff,
                                Wave_Handle& handle);
    // A handle that is not known is ignored.
    void pause_wave_file_handle(Wave_Handle handle, bool paused);
    void close_wave_file_handle(Wave_Handle handle);
    void set_3D_wave_attributes(Wave_Handle handle, const ZVX_VECTOR& position);

    Error get_config_value_as_float(std::string_view key, float& result) const;
    Error set_config_value(std::string_view key, std::string_view value);
    void toggle_echo_reduction_ducking(bool on);

    /// Nothing unless the connection is connected.
    std::optional<Comfort_Noise> comfort_noise() const;

    void update_3D_attributes(std::uint16_t client_id, const Infos3D& position);
    /// A null vector counts as zero, and a direction of zero as the default one.
    void set_3D_listener_attributes(const ZVX_VECTOR* position, const ZVX_VECTOR* forward, const ZVX_VECTOR* up);
    void set_3D_settings(float distance_factor, float rolloff_scale);

private:
    using Waves = std::map<Wave_Handle, std::unique_ptr<Wave_Play_Data>>;

    /// What has left the mix.
    struct Retired {
        Voice_Mixer::Senders senders;
        Waves waves;

        bool empty() const { return senders.empty() && waves.empty(); }
        void take(Retired& other);
    };

    /// A setting in decibels, with its linear factor.
    struct Level {
        float db = 0;
        float factor = 1;
    };

    void install_hooks(Sender_Data& sender) const;
    Error get_next_wave_handle(bool unlimited, Wave_Handle& handle);

    // These need the render lock held.
    bool is_connected() const;
    bool has_sound_that_ends() const;
    Retired& retired() { return m_rendering ? m_retired_in_pass : m_retired; }
    void retire_senders(auto picks);
    void retire_waves(auto picks);
    void end_all_sound();
    std::optional<Ended_Shutdown> check_shutdown(Clock::time_point now);
    Error set_voice_level(Level& level, std::string_view db);
    void apply_voice_volume();
    Error set_wave_volume(std::string_view db);
    Error set_mono_destination(std::string_view value);
    Error set_comfort_noise_volume(std::string_view db);

    const Playback_Callbacks& m_callbacks;
    Talker_Context m_context;
    Gain_Controls m_gains;

    mutable std::mutex m_render_mutex;
    I_Connection_Audio* m_connection_audio; ///< Null once disconnected.
    bool m_rendering = false;
    bool m_temp_disabled = false;
    std::optional<Clock::time_point> m_shutdown_seen;

    Level m_volume_modifier;
    Level m_echo_reduction_ducking;
    bool m_echo_reduction_ducking_active = false;
    Comfort_Noise m_comfort_noise;
    SoundRender3DInfo m_listener;

    GenericSoundChannelMixer m_root_mixer{GenericSoundChannelMixer::Activity::always_active};
    GenericSoundChannelMixer m_wave_mixer;
    Voice_Mixer m_voices;
    Waves m_waves;
    Wave_Handle m_last_wave_handle = 0;
    Retired m_retired_in_pass; ///< The running pass may be in the middle of any of these.
    Retired m_retired;
};

} // namespace com::zentravox::audio::playback
