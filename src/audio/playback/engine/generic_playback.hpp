#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/common/playback_base.hpp"
#include "audio/playback/engine/playback_callbacks.hpp"
#include "base/clock.hpp"
#include "common/threads/thread_spawn.hpp"

namespace com::zentravox {
class DecodeManager;
}

namespace com::zentravox::audio {

class ASyncFileIOThread;

namespace playback {
class Server_Connection_Data;
}

using Device_Config_Value = std::variant<bool, float>;

/// The client's playback engine: it keeps the talkers, waves and settings of every registered connection, and renders
/// a connection when its device asks. Its own thread only keeps house, so that no device's thread frees or reads.
///
/// Any thread may call it, the host's hooks included. It calls a connection's `getInfos3D` and `clientStoppedTalking`
/// under that connection's render lock, so a lock which those take must not be held while calling the engine.
class GenericPlayback final : public Playback_Base {
public:
    /// Takes a setting that was worked out for a device, on the playback thread.
    using Device_Dsp_Callback = std::function<void(const Device_Ident&, std::string_view key, Device_Config_Value)>;

    /// @param decoders  Not used before the first connection is registered.
    GenericPlayback(DecodeManager& decoders, Playback_Callbacks callbacks, Device_Dsp_Callback device_dsp,
                    const Clock& clock = Clock::steady());

    /// Every connection must have been unregistered.
    ~GenericPlayback() override;

    /// Ends the playback thread. An owner whom that thread calls does this before it takes itself apart.
    void stop();

    Error register_server_connection_handler(I_Connection_Audio* connection) override;
    Error unregister_server_connection_handler(Connection_ID id) override;
    Error temp_disable(Connection_ID id) override;
    Error temp_enable(Connection_ID id) override;
    bool is_shutdown_complete(Connection_ID id) override;

    Error fill_sound_buffer(Connection_ID id, std::int16_t* samples, int frames, const SpeakerChannelInfo& layout,
                            std::uint32_t& fill_mask) override;

    bool add_sender(Connection_ID id, New_Sender sender) override;
    Error handle_client_left_visibility(Connection_ID id, int client_id) override;
    Error set_client_priority_speaker(Connection_ID id, std::uint16_t client_id, bool on) override;
    /// A level that is refused as too loud still makes the client as loud as is allowed.
    Error set_client_volume_modifier(Connection_ID id, std::uint16_t client_id, float db) override;
    Error set_priority_speaker_dimm_factor(Connection_ID id, float db) override;
    Error toggle_echo_reduction_ducking(Connection_ID id, bool on) override;

    Error get_config_value_as_float(Connection_ID id, std::string_view key, float& result) override;
    Error set_config_value(Connection_ID id, std::string_view key, std::string_view value) override;
    void update_device_config_value(const Device_Ident& device, std::string_view key) override;

    Error play_wave_file(Connection_ID id, const char* path) override;
    Error play_wave_file_handle(Connection_ID id, const char* path, bool loop, Wave_Handle* handle) override;
    Error pause_wave_file_handle(Connection_ID id, Wave_Handle handle, bool pause) override;
    Error close_wave_file_handle(Connection_ID id, Wave_Handle handle) override;

    Error update_3D_attributes(Connection_ID id, std::uint16_t client_id, const ZVX_VECTOR& position) override;
    Error set_3D_wave_attributes(Connection_ID id, Wave_Handle handle, const ZVX_VECTOR* position) override;
    Error set_3D_listener_attributes(Connection_ID id, const ZVX_VECTOR* position, const ZVX_VECTOR* forward,
                                     const ZVX_VECTOR* up) override;
    Error set_3D_settings(Connection_ID id, float distance_factor, float rolloff_scale) override;

private:
    using Record = playback::Server_Connection_Data;
    using Records = std::vector<std::shared_ptr<Record>>;

    std::shared_ptr<Record> find(Connection_ID id) const;
    Records registered() const;

    /// Runs an operation on the connection's record, if there is one.
    template <class Operation, class... Arguments>
    Error with_connection(Connection_ID id, Operation operation, Arguments&&... arguments);

    Error play_wave_file_handle_internal(Connection_ID id, const char* path, bool loop, Wave_Handle* handle,
                                         bool with_handle);
    ASyncFileIOThread& file_io();

    void thread_home();
    bool wait_for_next_pass();
    void serve_device_config_requests();
    std::optional<Device_Config_Value> compute_device_config_value(std::string_view key) const;
    void release_unregistered();

    DecodeManager& m_decoders;
    const Playback_Callbacks m_callbacks;
    const Device_Dsp_Callback m_device_dsp;
    const Clock& m_clock;

    /// Started by the first wave, and stopped after the last record has gone.
    std::once_flag m_file_io_started;
    std::unique_ptr<ASyncFileIOThread> m_file_io;

    /// Held only to look a record up, never while one is used: that is what lets a hook call the engine.
    mutable std::mutex m_mutex;
    std::map<Connection_ID, std::shared_ptr<Record>> m_sender_context_map;
    Records m_unregistered; ///< Kept until nobody else uses them, so that no device's thread has to free one.

    std::mutex m_requests_mutex;
    std::condition_variable m_stopping;
    std::map<std::string, Device_Ident> m_device_config_requests;
    bool m_stop = false;

    ThreadSpawnHandle m_thread;
};

} // namespace com::zentravox::audio
