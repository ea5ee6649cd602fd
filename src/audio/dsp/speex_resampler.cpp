/*
 * Passes audio to speexdsp and, after each call, moves its own record of the phase of the channels
 * concerned by the frames produced. From that phase and the rate ratio it works out how much input
 * a coming output needs, so the answer holds only while all audio goes through these methods.
 */
#include "audio/dsp/speex_resampler.hpp"

namespace com::zentravox::audio {

Speex_Resampler::Speex_Resampler(std::uint32_t channels, std::uint32_t in_rate, std::uint32_t out_rate, int quality,
                                 int& error)
    : m_state(speex_resampler_init(channels, in_rate, out_rate, quality, &error)) {
    if (!m_state) return;
    m_phases.resize(channels);
    // The ratio is input over output in lowest terms: 44100 to 48000 Hz gives 147/160.
    speex_resampler_get_ratio(m_state.get(), &m_numerator, &m_denominator);
    // The single-channel calls step by these strides, so they touch one sample in each interleaved
    // frame.
    speex_resampler_set_input_stride(m_state.get(), channels);
    speex_resampler_set_output_stride(m_state.get(), channels);
}

int Speex_Resampler::process_int(std::uint32_t channel, const std::int16_t* in, std::uint32_t* in_len,
                                 std::int16_t* out, std::uint32_t* out_len) {
    const int result = speex_resampler_process_int(m_state.get(), channel, in, in_len, out, out_len);
    // By now out_len holds the frames produced, not the room offered, so the phase can only move
    // after the call.
    advance(channel, *out_len);
    return result;
}

int Speex_Resampler::process_float(std::uint32_t channel, const float* in, std::uint32_t* in_len, float* out,
                                   std::uint32_t* out_len) {
    const int result = speex_resampler_process_float(m_state.get(), channel, in, in_len, out, out_len);
    advance(channel, *out_len);
    return result;
}

int Speex_Resampler::process_interleaved_int(const std::int16_t* in, std::uint32_t* in_len, std::int16_t* out,
                                             std::uint32_t* out_len) {
    const int result = speex_resampler_process_interleaved_int(m_state.get(), in, in_len, out, out_len);
    for (std::uint32_t channel = 0; channel < m_phases.size(); ++channel) advance(channel, *out_len);
    return result;
}

std::uint32_t Speex_Resampler::in_samples_for_out_samples(std::uint32_t channel, std::uint32_t out_len) const {
    // The product can exceed 32 bits. At 147/160 from phase 0, 480 outputs end at 70560, exactly
    // 441 input frames; a single output ends at 147, short of a whole frame, and the rounding
    // below makes it 1.
    const std::uint64_t end = m_phases[channel] + std::uint64_t{m_numerator} * out_len;
    std::uint64_t needed = end / m_denominator;
    const std::uint64_t fraction = end % m_denominator;
    // When upsampling, the last output can lie within an input frame that the whole steps do not reach.
    const bool upsampling = m_numerator < m_denominator;
    if (upsampling && fraction != 0) needed += (m_denominator - fraction - 1 + m_numerator) / m_numerator;
    return static_cast<std::uint32_t>(needed);
}

void Speex_Resampler::advance(std::uint32_t channel, std::uint32_t produced) {
    auto& phase = m_phases[channel];
    // Whole input frames drop out, which keeps the phase below the denominator: at 147/160, three
    // outputs from phase 0 leave 441 % 160 = 121.
    phase = static_cast<std::uint32_t>((phase + std::uint64_t{m_numerator} * produced) % m_denominator);
}

int speex_resampler_process_zeroes_int(Speex_Resampler& resampler, std::uint32_t channel, std::uint32_t* in_len,
                                       std::int16_t* out, std::uint32_t* out_len) {
    return resampler.process_int(channel, nullptr, in_len, out, out_len);
}

int speex_resampler_process_zeroes_float(Speex_Resampler& resampler, std::uint32_t channel, std::uint32_t* in_len,
                                         float* out, std::uint32_t* out_len) {
    return resampler.process_float(channel, nullptr, in_len, out, out_len);
}

int speex_resampler_in_samples_for_out_samples(const Speex_Resampler& resampler, std::uint32_t channel,
                                               std::uint32_t out_len, std::uint32_t* in_len) {
    *in_len = resampler.in_samples_for_out_samples(channel, out_len);
    // The count is plain arithmetic on the stored phase, so there is no library error to pass on.
    return RESAMPLER_ERR_SUCCESS;
}

} // namespace com::zentravox::audio
