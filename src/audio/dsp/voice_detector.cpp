#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <modules/audio_processing/agc2/vad_wrapper.h>
#include <modules/audio_processing/vad/voice_activity_detector.h>

#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio {
namespace {

constexpr int reset_period_ms = 1500;

/// The quietest level of the last 300 ms. A steady sound, noise or hum, becomes the floor that soon, whatever came
/// before it.
class Noise_Floor {
public:
    /// Whether a block of this RMS rises far enough above the floor to be more than the steady sound itself. The
    /// block becomes part of the floor.
    bool stands_out(double rms) {
        m_levels[m_next] = rms;
        m_next = (m_next + 1) % m_levels.size();
        m_filled = std::min(m_filled + 1, m_levels.size());
        const auto filled = m_levels.begin() + static_cast<std::ptrdiff_t>(m_filled);
        return rms > margin * *std::min_element(m_levels.begin(), filled);
    }

private:
    /// 6 dB. The blocks of steady white or pink noise spread less than that above their lowest.
    static constexpr double margin = 2;
    static constexpr std::size_t window_blocks = 30;

    std::array<double, window_blocks> m_levels{};
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
};

/// Stands in for the wrapper's own recurrent network, which Debian's library is built without: it always answers 1.
class Pitch_Detector final : public webrtc::VoiceActivityDetectorWrapper::MonoVad {
public:
    int SampleRateHz() const override { return rate; }

    // A recurrent network drifts and needs the periodic reset. This detector would only lose its model of the noise.
    void Reset() override {}

    float Analyze(rtc::ArrayView<const float> frame) override {
        std::array<std::int16_t, block_frames(rate)> samples{};
        std::transform(frame.begin(), frame.end(), samples.begin(), round_to_int16);
        m_detector.ProcessChunk(samples.data(), samples.size(), rate);
        // It judges three blocks at a time, and would claim certain speech before its first verdict.
        const auto& verdicts = m_detector.chunkwise_voice_probabilities();
        const auto& levels = m_detector.chunkwise_rms();
        // Its own model of the noise needs seconds to follow a new noise, above all after speech, and so does its
        // expectation of speech; meanwhile it takes noise for speech. Only a block that stands out can be speech.
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            m_probability = m_floor.stands_out(levels[i]) ? static_cast<float>(verdicts[i]) : 0;
        }
        return m_probability;
    }

private:
    static constexpr int rate = 16000;

    webrtc::VoiceActivityDetector m_detector;
    Noise_Floor m_floor;
    float m_probability = 0;
};

} // namespace

Voice_Detector::Voice_Detector()
    : m_frames(processing_frames),
      m_detector(std::make_unique<webrtc::VoiceActivityDetectorWrapper>(
          reset_period_ms, std::make_unique<Pitch_Detector>(), processing_rate)) {}

Voice_Detector::~Voice_Detector() = default;

float Voice_Detector::analyze(std::span<const float> block) {
    // The wrapper aborts on a rate like 22050 Hz, so it is told the rate at which this block lasts exactly 10 ms.
    const auto rate = static_cast<std::uint32_t>(block.size() * blocks_per_second);
    if (!is_processable_rate(rate)) return 0;
    if (block.size() != m_frames) {
        m_frames = block.size();
        m_detector->Initialize(static_cast<int>(rate));
    }
    const float* const channel = block.data();
    return m_detector->Analyze({&channel, 1, static_cast<int>(block.size())});
}

} // namespace com::zentravox::audio
