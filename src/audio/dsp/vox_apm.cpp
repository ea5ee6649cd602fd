/*
 * Wraps one WebRTC audio processor behind plain blocks of samples and the library's error codes.
 * An Apm_Config is translated into the library's own configuration, and applied only when it
 * differs from the last one. Each audio call has its format checked before the processor is
 * touched; then the block is described to the library by channel pointers and a stream format. The
 * captured and the loudspeaker signal go through the same processor, so the echo canceller can
 * relate what the reverse calls bring to what process_stream brings.
 */
#include "audio/dsp/vox_apm.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include <modules/audio_processing/include/audio_processing.h>
#include <rtc_base/logging.h>

#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio {
namespace {

using webrtc::AudioProcessing;

constexpr std::size_t max_channels = 2;

// Starts from the library's default configuration and overwrites the fields below, so a setting
// not named here keeps the library's default.
AudioProcessing::Config library_config(const Apm_Config& ours) {
    AudioProcessing::Config config;
    config.pipeline.maximum_internal_processing_rate = processing_rate;
    config.high_pass_filter.enabled = false;
    config.echo_canceller.enabled = ours.echo_canceller;
    config.echo_canceller.mobile_mode = true;
    config.noise_suppression.enabled = ours.noise_suppression;
    // Higher levels are pulled down before the cast, as a number beyond the enum's values would
    // name no level: 7 becomes 3, while 2 stays 2.
    config.noise_suppression.level = static_cast<AudioProcessing::Config::NoiseSuppression::Level>(
        std::min(ours.noise_suppression_level, Apm_Config::highest_noise_suppression_level));
    config.transient_suppression.enabled = ours.transient_suppression;

    auto& gain = config.gain_controller1;
    gain.enabled = ours.gain_control.enabled;
    gain.mode = AudioProcessing::Config::GainController1::kAdaptiveDigital;
    gain.target_level_dbfs = ours.gain_control.target_level_dbfs;
    gain.compression_gain_db = ours.gain_control.compression_gain_db;
    gain.enable_limiter = ours.gain_control.enable_limiter;
    gain.analog_gain_controller.enabled = ours.gain_control.analog_gain_controller;
    return config;
}

/// The library reads and writes through bare pointers, so the format is checked here.
int check_format(const Apm_Block& block) {
    if (!is_processable_rate(block.rate)) return AudioProcessing::kBadSampleRateError;
    if (block.channels < 1 || block.channels > max_channels) return AudioProcessing::kBadNumberChannelsError;
    // The channels lie one after another, so a stereo block at 48 kHz, with 480 frames in 10 ms,
    // needs at least 960 floats. A longer span is accepted and its tail ignored.
    if (block.samples.size() < block.channels * block_frames(block.rate)) return AudioProcessing::kBadDataLengthError;
    return AudioProcessing::kNoError;
}

// Needs a block that check_format has passed: a channel count above max_channels would write past
// the array. For mono the second pointer stays null.
std::array<float*, max_channels> channels_of(const Apm_Block& block) {
    std::array<float*, max_channels> channels{};
    for (std::size_t c = 0; c < block.channels; ++c) channels[c] = &block.samples[c * block_frames(block.rate)];
    return channels;
}

webrtc::StreamConfig format_of(const Apm_Block& block) {
    return {static_cast<int>(block.rate), block.channels};
}

rtc::scoped_refptr<AudioProcessing> create_processor() {
    // Left alone, the library floods the host's standard error.
    static std::once_flag silenced;
    std::call_once(silenced, [] { rtc::LogMessage::LogToDebug(rtc::LS_NONE); });
    return webrtc::AudioProcessingBuilder().Create();
}

class Vox_Apm_Impl final : public I_Vox_Apm {
public:
    AudioProcessing* apm() override { return m_apm.get(); }

    void apply_config(const Apm_Config& config) override {
        // m_config is empty until the first call, and an empty optional equals no configuration,
        // so the first one is applied even if it holds only defaults.
        if (config == m_config) return;
        m_config = config;
        m_apm->ApplyConfig(library_config(config));
    }

    int process_stream(const Apm_Block& input, const Apm_Block& output, bool key_pressed) override {
        if (const int error = check_format(input)) return error;
        if (const int error = check_format(output)) return error;
        m_apm->set_stream_key_pressed(key_pressed);
        // The mobile echo canceller refuses a block that comes without a delay, though it finds the real one itself.
        m_apm->set_stream_delay_ms(0);
        // The temporary pointer arrays live until the end of the full expression, hence through
        // the library's call.
        return m_apm->ProcessStream(channels_of(input).data(), format_of(input), format_of(output),
                                    channels_of(output).data());
    }

    int process_reverse_stream(const Apm_Block& block) override {
        if (const int error = check_format(block)) return error;
        const auto channels = channels_of(block);
        return m_apm->ProcessReverseStream(channels.data(), format_of(block), format_of(block), channels.data());
    }

    int process_reverse_stream(std::span<const std::int16_t> block, std::uint32_t rate) override {
        if (!is_processable_rate(rate)) return AudioProcessing::kBadSampleRateError;
        const std::size_t frames = block_frames(rate);
        if (block.size() < frames) return AudioProcessing::kBadDataLengthError;
        // The library may write the block back, changed: it writes to a scratch block that nothing reads.
        m_reverse_output.resize(frames);
        const webrtc::StreamConfig format{static_cast<int>(rate), 1};
        return m_apm->ProcessReverseStream(block.data(), format, format, m_reverse_output.data());
    }

private:
    rtc::scoped_refptr<AudioProcessing> m_apm = create_processor();
    std::optional<Apm_Config> m_config;
    // Kept between calls so that its memory is reused; it allocates only when a block has more
    // frames than it has had room for.
    std::vector<std::int16_t> m_reverse_output;
};

} // namespace

std::unique_ptr<I_Vox_Apm> Vox_Apm_Factory::create_unique_vox_apm() {
    return std::make_unique<Vox_Apm_Impl>();
}

std::shared_ptr<I_Vox_Apm> Vox_Apm_Factory::create_shared_vox_apm() {
    return std::make_shared<Vox_Apm_Impl>();
}

} // namespace com::zentravox::audio
