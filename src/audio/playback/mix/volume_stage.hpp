#pragma once

#include "audio/playback/mix/sound_block.hpp"

namespace com::zentravox::audio::playback {

/// Applies a linear factor, and glides to a new one so that a change does not click. Its owner guards it.
class Volume {
public:
    Volume(int sample_rate, int ramp_ms) : m_sample_rate(sample_rate), m_ramp_ms(ramp_ms) {}

    /// The target, whether or not it has been reached.
    float get_volume() const { return m_target; }

    /// Starts a ramp of the full length from the factor reached so far, unless the target stays the same.
    void set_volume(float factor, bool immediate);

    void process(Sound_Block& block);

private:
    void process_ramp(Sound_Block& block);

    int m_sample_rate;
    int m_ramp_ms;
    float m_current = 1;
    float m_target = 1;
    float m_slope = 0; ///< Per second; 0 between ramps.
};

/// The arithmetic. Both touch the filled channels only, and saturate.
namespace adjust {

void adjust_volume_x(Sound_Block& block, float factor);
void adjust_volume_sliding_x(Sound_Block& block, float start, float increment_per_frame);

} // namespace adjust

} // namespace com::zentravox::audio::playback
