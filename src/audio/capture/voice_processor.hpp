#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

    /// How likely the block is speech. It is asked before the block is cleaned.
    float speech_probability(I_Audio_Buffer& buffer);

    /// Cleans the block and brings it to 48 kHz and at most `max_channels`. Returns the library's code, 0 on success.
    int process_apm_capture(I_Audio_Buffer& buffer, std::uint32_t rate, std::size_t max_channels);

    int process_loopback(I_Audio_Buffer& buffer, std::uint32_t rate);

    /// For any thread.
    void note_key_press() { m_key_pressed = true; }

private:
    Apm_Config update_apm_config();
    Apm_Block load(I_Audio_Buffer& buffer, std::uint32_t rate);

    const Pre_Process_Settings& m_settings;
    std::unique_ptr<I_Vox_Apm> m_apm = Vox_Apm_Factory::create_unique_vox_apm();
    Voice_Detector m_detector;
    std::atomic<bool> m_key_pressed = false;
    std::vector<float> m_input;
    std::vector<float> m_output;
};

} // namespace com::zentravox::audio
