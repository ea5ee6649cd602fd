/*
 * Owns the parts of the audio layer as direct members and gives out references to them, which hold
 * as long as the I_Audio object lives. create_audio() builds everything in one allocation, and the
 * members come to life in the order of their declaration, whatever the order of the initialiser
 * list. The sound device manager is the part that ties capture and playback together.
 */
#include "audio/device/audio.hpp"

#include "audio/capture/capture_manager.hpp"
#include "audio/capture/input_deactivation_delay.hpp"
#include "audio/device/sound_device_manager.hpp"
#include "audio/playback/manager/playback_manager.hpp"

namespace com::zentravox::audio {
namespace {

class Audio final : public I_Audio {
public:
    Audio(std::string_view resources_folder, Device_List_Changed_Callback device_list_changed,
          Capture_Edit_Callback edit_raw_capture, Capture_Edit_Callback edit_capture,
          const Playback_Callbacks& playback_callbacks)
        : m_capture_manager(edit_raw_capture, edit_capture),
          m_playback_manager(playback_callbacks),
          m_sound_device_manager(m_capture_manager, m_playback_manager, device_list_changed, resources_folder) {}

    Sound_Device_Manager& sound_device_manager() override { return m_sound_device_manager; }
    Playback_Manager& playback_manager() override { return m_playback_manager; }
    Capture_Manager& capture_manager() override { return m_capture_manager; }
    Input_Deactivation_Delay& input_deactivation_delay() override { return m_input_deactivation_delay; }

private:
    /// Each outlives the threads of those below it.
    Input_Deactivation_Delay m_input_deactivation_delay;
    Capture_Manager m_capture_manager;
    Playback_Manager m_playback_manager;
    // Built last, because its constructor is given references to the two managers above, and
    // destroyed first, while both still exist.
    Sound_Device_Manager m_sound_device_manager;
};

} // namespace

std::unique_ptr<I_Audio> create_audio(std::string_view resources_folder,
                                      Device_List_Changed_Callback device_list_changed,
                                      Capture_Edit_Callback edit_raw_capture, Capture_Edit_Callback edit_capture,
                                      const Playback_Callbacks& playback_callbacks) {
    // A callback can arrive while this is still running, when the caller has no I_Audio pointer
    // yet.
    return std::make_unique<Audio>(resources_folder, device_list_changed, edit_raw_capture, edit_capture,
                                   playback_callbacks);
}

} // namespace com::zentravox::audio
