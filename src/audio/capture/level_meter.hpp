#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/capture/voice_block.hpp"
#include "audio/dsp/speex_preprocessor.hpp"

namespace com::zentravox::audio::capture {

/// The level meter's decibels for one of its powers; the lowest float for silence.
float power_to_decibels(float power);
float decibels_to_power(float decibels);

/// The level meter: measures how loud the band of the voice, 300 to 2000 Hz, is in each block.
class VAD {
public:
    /// The band's mean power in a block of 48 kHz sound.
    float get_power_of_last_period(const Voice_Block& block);

private:
    void initialize_pre_process(std::size_t frames);
    void load_as_mono(const Voice_Block& block);

    /// With all its processing off, it only analyses.
    Speex_Preprocessor m_analyser;
    std::vector<std::int16_t> m_samples;
    std::vector<std::int32_t> m_spectrum;
    std::size_t m_first_bin = 0;
    std::size_t m_last_bin = 0;
};

} // namespace com::zentravox::audio::capture
