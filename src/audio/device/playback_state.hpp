#pragma once

#include <zentravox/soundbackend.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/device/mode_info_instance.hpp"
#include "audio/dsp/speex_resampler.hpp"
#include "audio/format/sound_buffer_converter.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// Pulls sound in the internal form for an open device, and brings it to the device's rate and width.
///
/// It serves one request at a time, of any length, and allocates nothing for it.
class Playback_State {
public:
    /// Writes 48 kHz frames, and sets a bit of the fill mask for each channel that it wrote.
    using Renderer =
        std::function<Error(const SpeakerChannelInfo&, std::int16_t* samples, int frames, std::uint32_t& fill_mask)>;

    /// The width must be a supported one. Null, with a log record, if there is no resampler for the rate.
    static std::unique_ptr<Playback_State> create(const ModeInfoInstance& instance, Renderer renderer);

    /// Fills the whole period, or else fails: with `internal_playback` for a request of another opening, and with the
    /// renderer's error, which says also that there is nothing to play.
    Error acquirePlaybackData(const zvxsoundbackend_playbackParams& period);

private:
    Playback_State(const ModeInfoInstance& instance, Renderer renderer);

    /// Leaves silence wherever the renderer wrote nothing.
    Error render(std::int16_t* samples, int frames);

    Error acquirePlaybackDataMix(std::byte* output, int frames);
    Error acquirePlaybackDataResample(std::byte* output, int frames);
    Error top_up_resampler_input(int chunk, bool may_report_silence);
    std::optional<int> resample(std::byte* output, int frames);

    const ModeInfoInstance m_instance;
    const int m_channels;
    const SpeakerChannelInfo m_layout;
    const Renderer m_renderer;

    /// Both only for a width other than 16 bits. The buffer holds what is about to be converted.
    std::unique_ptr<SoundBufferConverter> m_converter;
    std::vector<std::int16_t> m_mix_buffer;

    /// The rest only for a rate other than 48 kHz. Input that the resampler has not taken waits for the next period.
    std::optional<Speex_Resampler> m_resampler;
    std::vector<std::int16_t> m_resample_in;
    int m_pending_frames = 0;
    int m_resampled_capacity = 0;
    int m_silence_frames;
};

} // namespace com::zentravox::audio
