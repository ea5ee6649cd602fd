#pragma once

#include <CoreAudio/CoreAudioTypes.h>

#include <string>

#include "soundbackends/common/host.hpp"

namespace com::zentravox::audio {

using soundbackend::Host;

/// Sends the text, followed by the status and the system's description of it unless that is `noErr`.
void log_status(const Host& host, std::string text, OSStatus status,
                zvxsoundbackend_messageLevel level = MESSAGELEVEL_ERROR);

/// Reports a status other than `noErr`.
inline bool succeeded(const Host& host, const char* text, OSStatus status) {
    if (status != noErr) log_status(host, text, status);
    return status == noErr;
}

/// Gives the calling thread the highest priority of its scheduling policy, or reports why not.
void raise_thread_priority(const Host& host);

} // namespace com::zentravox::audio
