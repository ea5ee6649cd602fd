#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "audio/dsp/speex_preprocessor.hpp"
#include "audio/dsp/voice_detector.hpp"
#include "audio/dsp/vox_apm.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio::playback {

/// A stage that works on one talker's voice.
class I_Playback_Client_Dsp {
public:
    virtual ~I_Playback_Client_Dsp() = default;

    /// Changes 10 ms of interleaved voice in place.
    virtual void process(std::span<std::int16_t> chunk, int channels, int sample_rate) = 0;

    /// Changes 10 ms that the decoder invented for lost voice, or silence in its place. A stage that learns from what
    /// it hears may treat it as the guess it is.
    virtual void process_invented(std::span<std::int16_t> chunk, int channels, int sample_rate) {
        process(chunk, channels, sample_rate);
    }

    /// A stage without settings accepts every key.
    virtual Error set_config_value(std::string_view /*key*/, std::string_view /*value*/) { return Error::ok; }
};

/// The usual gain control. The speexdsp pre-processor measures the gain, which may rise only while speech is heard.
/// Of several channels it measures the one with the highest peak.
class Agc final : public I_Playback_Client_Dsp {
public:
    /// Ready for 48 kHz, so that the thread that plays seldom has to allocate.
    Agc();

    void process(std::span<std::int16_t> chunk, int channels, int sample_rate) override;

    /// Measures and levels as `process` does, but keeps the detector's judgement of the last voice heard instead of
    /// asking it. The detector hears the chunk as a guess, so that a steady hum does not seem new each time it comes
    /// back after a gap, while the gain goes on as the voice last heard would have it: a voice's gaps lift it too.
    void process_invented(std::span<std::int16_t> chunk, int channels, int sample_rate) override;

    /// How many dB a second the gain may rise.
    static constexpr int increment_for(float speech_probability) {
        constexpr float certain = 0.9F;
        constexpr float likely = 0.5F;
        return speech_probability > certain ? 3 : speech_probability > likely ? 1 : 0;
    }

private:
    void initialize(int frames, int sample_rate);

    /// The detector hears only what the talker sent.
    void measure(std::span<std::int16_t> chunk, int channels, int sample_rate, bool heard);

    Speex_Preprocessor m_meter;
    Voice_Detector m_detector;
    std::vector<float> m_detector_input;
    std::vector<std::int16_t> m_meter_input;
};

/// The gain control of the experimental mode: the adaptive digital gain of the audio-processing library.
class Apm_Agc final : public I_Playback_Client_Dsp {
public:
    Apm_Agc();

    void process(std::span<std::int16_t> chunk, int channels, int sample_rate) override;

private:
    std::shared_ptr<I_Vox_Apm> m_apm;
    std::vector<float> m_samples;
};

} // namespace com::zentravox::audio::playback
