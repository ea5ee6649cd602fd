#pragma once

#include "soundbackends/coreaudio_ios/main_thread_log.hpp"
#include "soundbackends/coreaudio_ios/platform.hpp"

namespace com::zentravox::soundbackend::ios {

inline constexpr double wanted_sample_rate = 48000;
inline constexpr int most_channels = 2;

/// These ask the shared session for what two-way voice needs. A refusal is logged, and the work goes on with whatever
/// the system has chosen.
void configureSession(const Main_Thread_Log& log);
void applyPreferredBufferDuration(const Main_Thread_Log& log);
void limit_channels(Direction direction, const Main_Thread_Log& log);
bool activate_session(const Main_Thread_Log& log);

bool routeHasHardwareVoiceProcessing(const Route& route);

} // namespace com::zentravox::soundbackend::ios
