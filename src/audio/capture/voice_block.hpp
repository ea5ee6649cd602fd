#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/capture/capture_edit_callback.hpp"
#include "audio/dsp/audio_buffer.hpp"
#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio {

/// 10 ms of 48 kHz sound, mono or stereo, as the host and the encoders take it: interleaved 16-bit samples.
class Voice_Block {
public:
    static constexpr std::uint16_t max_channels = 2;

    /// Silence.
    explicit Voice_Block(std::uint16_t channels) : m_channels(channels) {}

    /// The buffer must hold a block of this kind.
    explicit Voice_Block(I_Audio_Buffer& buffer) : m_channels(static_cast<std::uint16_t>(buffer.num_channels_used())) {
        buffer.copy_to(m_samples, Sample_Layout::interleaved, Output_Channels::stored);
    }

    std::uint16_t channels() const { return m_channels; }
    std::span<std::int16_t> samples() { return {m_samples.data(), m_channels * processing_frames}; }
    std::span<const std::int16_t> samples() const { return {m_samples.data(), m_channels * processing_frames}; }

    /// Lets the host edit the block and the flags, and returns the flags.
    int offer_to(Capture_Edit_Callback callback, std::uint64_t connection_id, int edited) {
        callback(connection_id, m_samples.data(), processing_frames, m_channels, &edited);
        return edited;
    }

private:
    std::array<std::int16_t, max_channels * processing_frames> m_samples{};
    std::uint16_t m_channels;
};

} // namespace com::zentravox::audio
