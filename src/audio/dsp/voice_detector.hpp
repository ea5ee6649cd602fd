#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace webrtc {
class VoiceActivityDetectorWrapper;
}

namespace com::zentravox::audio {

/// Estimates, block by block, how likely a stream is speech.
class Voice_Detector {
public:
    Voice_Detector();
    ~Voice_Detector();

    /// The probability of speech, 0 to 1, which lags the sound by up to three blocks. Sound that does not rise above
    /// the steady noise of the last 300 ms is taken for no speech.
    /// @param block  10 ms of one channel on the 16-bit scale. Its length tells the rate; an impossible one gives 0.
    float analyze(std::span<const float> block);

private:
    std::size_t m_frames;
    std::unique_ptr<webrtc::VoiceActivityDetectorWrapper> m_detector;
};

} // namespace com::zentravox::audio
