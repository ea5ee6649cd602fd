#pragma once

#include <memory>
#include <string_view>

#include "audio/capture/capture_edit_callback.hpp"
#include "audio/device/direction.hpp"

namespace com::zentravox::audio {

class Capture_Manager;
class Input_Deactivation_Delay;
class Playback_Manager;
class Sound_Device_Manager;
struct Playback_Callbacks;

/// The client library's whole audio layer.
class I_Audio {
public:
    virtual ~I_Audio() = default;

    virtual Sound_Device_Manager& sound_device_manager() = 0;
    virtual Playback_Manager& playback_manager() = 0;
    virtual Capture_Manager& capture_manager() = 0;
    virtual Input_Deactivation_Delay& input_deactivation_delay() = 0;
};

/// Builds the layer and loads its backends, which may call back before this returns. Any callback may be null.
std::unique_ptr<I_Audio> create_audio(std::string_view resources_folder,
                                      Device_List_Changed_Callback device_list_changed,
                                      Capture_Edit_Callback edit_raw_capture, Capture_Edit_Callback edit_capture,
                                      const Playback_Callbacks& playback_callbacks);

} // namespace com::zentravox::audio
