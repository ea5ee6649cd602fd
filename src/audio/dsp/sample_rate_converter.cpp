/*
 * Changes the sample rate of a buffer's block, with one WebRTC sinc resampler a channel.
 * `initialize_if_needed` sets the block lengths and must come before `resample`, which runs each
 * channel into `m_output` and hands the result to the buffer.
 */
#include "audio/dsp/sample_rate_converter.hpp"

#include <vector>

#include <common_audio/resampler/push_sinc_resampler.h>

#include "audio/dsp/audio_buffer.hpp"

namespace com::zentravox::audio {
namespace {

class Sample_Rate_Converter final : public I_Sample_Rate_Converter {
public:
    int initialize_if_needed(std::size_t input_frames, std::size_t output_frames, std::size_t channels) override {
        if (input_frames == 0 || output_frames == 0 || channels == 0) return -1;
        // A resampler is built for one pair of lengths, so a change of either drops them all.
        // Otherwise they are kept, with the past samples that join one block to the next.
        if (input_frames != m_input_frames || output_frames != m_output_frames) m_resamplers.clear();
        m_input_frames = input_frames;
        m_output_frames = output_frames;
        m_resamplers.resize(channels);
        for (auto& resampler : m_resamplers) {
            // Only channels just added are empty here.
            if (!resampler) resampler = std::make_unique<webrtc::PushSincResampler>(input_frames, output_frames);
        }
        return 0;
    }

    std::size_t resample(I_Audio_Buffer* any_buffer) override {
        auto& buffer = dynamic_cast<Audio_Buffer&>(*any_buffer);
        const std::size_t channels = buffer.num_channels_used();
        // The library aborts on a block of another length.
        if (buffer.num_frames_per_channel() != m_input_frames || channels > m_resamplers.size()) return 0;
        // Equal lengths leave the buffer untouched.
        if (m_input_frames == m_output_frames) return m_input_frames * channels;

        const auto input = buffer.const_samples();
        m_output.resize(m_output_frames * channels);
        for (std::size_t c = 0; c < channels; ++c) {
            // Channels lie one after another: from 480 to 160 frames, channel 1 is read from 480
            // and written from 160.
            m_resamplers[c]->Resample(&input[c * m_input_frames], m_input_frames, &m_output[c * m_output_frames],
                                      m_output_frames);
        }
        buffer.exchange_samples(m_output, m_output_frames);
        return m_output_frames * channels;
    }

private:
    std::size_t m_input_frames = 0;
    std::size_t m_output_frames = 0;
    std::vector<std::unique_ptr<webrtc::PushSincResampler>> m_resamplers;
    std::vector<float> m_output;
};

} // namespace

std::unique_ptr<I_Sample_Rate_Converter> Audio_Src_Factory::create_audio_src() {
    return std::make_unique<Sample_Rate_Converter>();
}

} // namespace com::zentravox::audio
