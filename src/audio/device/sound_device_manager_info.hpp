#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "audio/backend/i_sound_backend.hpp"
#include "audio/device/direction.hpp"
#include "audio/device/mode_info_instance.hpp"

namespace com::zentravox::audio {

class Capture_State;
class Echo_State;
class Playback_State;

/// An open direction of a device. A callback works on a copy, which keeps the states alive if the device closes.
struct Device_Opening {
    ModeInfoInstance m_instance;
    std::shared_ptr<Playback_State> m_playback_state;
    std::shared_ptr<Capture_State> m_capture_state;
    std::shared_ptr<const Echo_State> m_echo_state; ///< While a capture device is paired.

    /// What the capture chain is given, after the down-mix.
    int capture_channels() const { return std::min(m_instance.channels(), 2); }
};

/// All that is known of one device.
struct SoundDeviceManagerInfo {
    struct Direction_Info {
        bool m_supported = false;
        bool m_default = false;
        std::optional<Device_Opening> m_opening;
    };

    Audio_Device_Info m_identity;
    std::array<Direction_Info, both_directions.size()> m_info;
    bool m_hidden = false; ///< It is in no device list.

    bool supported(Direction direction) const { return m_info[direction].m_supported; }
    bool isDefault(Direction direction) const { return m_info[direction].m_default; }
    bool isOpen(Direction direction) const { return m_info[direction].m_opening.has_value(); }
};

} // namespace com::zentravox::audio
