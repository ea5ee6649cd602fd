/*
 * Fills silent periods with scaled pink noise and takes its two settings as text. The switch and
 * the factor are atomic, so they can change while process() runs on another thread.
 */
#include "audio/playback/mix/comfort_noise.hpp"

#include <algorithm>

#include "audio/format/samples.hpp"

namespace com::zentravox::audio::playback {

void Cng::process(Sound_Block& block) {
    if (!m_enabled || std::ranges::any_of(block.samples, [](std::int16_t sample) { return sample != 0; })) return;

    const float factor = m_factor;
    for (std::span rest = block.samples; !rest.empty();) {
        const pinkint::Block noise = m_noise.generate();
        // The last noise block is cut to what is left. Consecutive noise values go to interleaved
        // samples, so in stereo the left and right channels get different ones.
        const std::size_t count = std::min(noise.size(), rest.size());
        for (std::size_t i = 0; i < count; ++i) rest[i] = saturate_sample(factor * noise[i]);
        rest = rest.subspan(count);
    }
    block.fill_mask = full_fill_mask(block.channels());
}

Error Cng::set_config_value(std::string_view key, std::string_view value) {
    if (key == comfort_noise_enabled_key) {
        m_enabled = is_switched_on(value);
        return Error::ok;
    }
    if (key != comfort_noise_volume_key) return Error::invalid_parameter;

    float factor = 0; // A level that is refused as too loud leaves this, and so silences the noise.
    // Text that is not a number keeps the previous factor.
    if (db_to_volume(value, factor) == Error::convert_error) return Error::internal_preprocessor;
    m_factor = factor;
    return Error::ok;
}

} // namespace com::zentravox::audio::playback
