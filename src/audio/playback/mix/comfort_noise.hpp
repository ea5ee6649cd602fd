#pragma once

#include <atomic>
#include <string_view>

#include "audio/format/volume.hpp"
#include "audio/playback/mix/dsp.hpp"
#include "audio/playback/mix/pink_noise.hpp"

namespace com::zentravox::audio::playback {

inline constexpr std::string_view comfort_noise_enabled_key = "comfort_noise_enabled";
inline constexpr std::string_view comfort_noise_volume_key = "comfort_noise_volume_db";
inline constexpr float default_comfort_noise_db = -60;

/// The comfort-noise generator: while enabled, it fills a period that is wholly silent with quiet pink noise.
class Cng final : public I_Dsp {
public:
    /// The block's unfilled channels must have been cleared.
    void process(Sound_Block& block) override;
    Error set_config_value(std::string_view key, std::string_view value) override;

private:
    pinkint m_noise;
    std::atomic<bool> m_enabled = false;
    std::atomic<float> m_factor = db_to_volume(default_comfort_noise_db);
};

} // namespace com::zentravox::audio::playback
