#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace webrtc {
class AudioProcessing;
}

namespace com::zentravox::audio {

/// The stages of an audio processor that we use. All others stay off.
struct Apm_Config {
    /// Adaptive digital gain.
    struct Gain_Control {
        bool enabled = false;
        int target_level_dbfs = 0; ///< Decibels below full scale.
        int compression_gain_db = 0;
        bool enable_limiter = false;
        bool analog_gain_controller = false;

        friend bool operator==(const Gain_Control&, const Gain_Control&) = default;
    };

    static constexpr unsigned highest_noise_suppression_level = 3;

    bool echo_canceller = false;
    bool noise_suppression = false;
    unsigned noise_suppression_level = 1; ///< 0 low, 1 moderate, 2 high, 3 very high.
    bool transient_suppression = false;
    Gain_Control gain_control;

    friend bool operator==(const Apm_Config&, const Apm_Config&) = default;
};

/// One 10 ms block of one or two channels: floats in [-1, 1], channel after channel.
struct Apm_Block {
    std::span<float> samples;
    std::uint32_t rate = 0;
    std::size_t channels = 0;
};

/// One processor of the audio-processing library, for one thread at a time.
///
/// Results are the library's codes, 0 on success. A block of a format that it cannot take is refused untouched.
class I_Vox_Apm {
public:
    virtual ~I_Vox_Apm() = default;

    /// The processor itself. Only this folder sees the library's headers; others use the operations below.
    virtual webrtc::AudioProcessing* apm() = 0;

    /// Costs nothing when the configuration is the one in force.
    virtual void apply_config(const Apm_Config& config) = 0;

    /// Runs the configured stages. `output` may be `input`, or have another rate, or be mono.
    virtual int process_stream(const Apm_Block& input, const Apm_Block& output, bool key_pressed = false) = 0;

    /// Tells the echo canceller what the loudspeaker plays. The block may be changed.
    virtual int process_reverse_stream(const Apm_Block& block) = 0;

    /// The same for one block of mono 16-bit samples at `rate`, which the processor leaves as they are.
    virtual int process_reverse_stream(std::span<const std::int16_t> block, std::uint32_t rate) = 0;
};

namespace Vox_Apm_Factory {

std::unique_ptr<I_Vox_Apm> create_unique_vox_apm();
std::shared_ptr<I_Vox_Apm> create_shared_vox_apm();

} // namespace Vox_Apm_Factory

} // namespace com::zentravox::audio
