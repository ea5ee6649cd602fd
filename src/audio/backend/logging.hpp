#pragma once

#include "log/log.hpp"

namespace com::zentravox::audio {

inline constexpr Log_Channel backend_log{"SoundBckndIntf"};
inline constexpr Log_Channel device_log{"SoundDevManager"};

} // namespace com::zentravox::audio
