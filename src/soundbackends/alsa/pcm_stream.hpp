#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/c_handle.hpp"
#include "soundbackends/common/plugin.hpp"

namespace com::zentravox::soundbackend::alsa {

constexpr snd_pcm_stream_t stream_of(zvxsoundbackend_deviceType type) {
    return type == DEVICETYPE_PLAYBACK ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
}

/// Whether a call into ALSA succeeded. If not, the host is told the text and ALSA's reason.
bool succeeded(const Host& host, const char* text, long result);

/// What to ask ALSA for.
struct Stream_Request {
    std::string name;
    zvxsoundbackend_deviceType type;
    unsigned channels; ///< More than two must be granted exactly.
};

/// An open stream of interleaved 16-bit frames, as near to 48 kHz as the device comes.
struct Pcm_Stream {
    C_Handle<snd_pcm_t, snd_pcm_close> pcm;
    Stream_Format format; ///< Its mask is 0 for more than two channels.
    snd_pcm_uframes_t buffer_frames = 0;
    snd_pcm_uframes_t period_frames = 0;
    bool use_read_write = false; ///< The device offers no memory mapping.

    /// Reads or writes, as the stream's direction has it. Returns the frames moved, or ALSA's error.
    snd_pcm_sframes_t transfer(std::int16_t* samples, snd_pcm_uframes_t frames) const;
};

/// Opens a stream and prepares it. Failures are reported to the host.
std::optional<Pcm_Stream> open_stream(const Stream_Request& request, const Host& host);

/// The format that such a stream would have.
std::optional<Stream_Format> probe_stream(const Stream_Request& request, const Host& host);

} // namespace com::zentravox::soundbackend::alsa
