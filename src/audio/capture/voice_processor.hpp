#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/capture/pre_process_settings.hpp"
#include "audio/dsp/audio_buffer.hpp"
#include "audio/dsp/voice_detector.hpp"
#include "audio/dsp/vox_apm.hpp"

namespace com::zentravox::audio {

/// Runs captured blocks through the audio-processing library, as the settings ask: echo cancellation, noise and
/// typing suppression, gain control and speech detection.
class Voice_Processor {
public:
    explicit Voice_Processor(const Pre_Process_Settings& settings);

    struct Cleaned {
        int error; ///< The library's code, 0 on success.
        std::optional<float> speech_probability;
    };

    /// Cleans the block and brings it to 48 kHz and at most `max_channels`. When `judge_speech`, the detector is asked
    /// beforehand how likely the block is speech.
    Cleaned process_apm_capture(I_Audio_Buffer& buffer, std::uint32_t rate, std::size_t max_channels,
                                bool judge_speech);

    int process_loopback(I_Audio_Buffer& buffer, std::uint32_t rate);
    /// For a mono block of 16-bit samples.
    int process_loopback(std::span<const std::int16_t> block, std::uint32_t rate);

    /// For any thread.
    void note_key_press() { m_key_pressed = true; }

private:
    float speech_probability(const Apm_Block& block);
    Apm_Config update_apm_config();
    Apm_Block load(I_Audio_Buffer& buffer, std::uint32_t rate);

    const Pre_Process_Settings& m_settings;
    std::unique_ptr<I_Vox_Apm> m_apm = Vox_Apm_Factory::create_unique_vox_apm();
    Voice_Detector m_detector;
    std::atomic<bool> m_key_pressed = false;
    std::vector<float> m_input;
    std::vector<float> m_mixed;
    std::vector<float> m_output;
};

} // namespace com::zentravox::audio
