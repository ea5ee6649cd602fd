/*
 * Moves samples between a caller's block and the buffer's own storage, converting scale and layout
 * on the way. The public copies only choose the sample type: `store` picks and averages the
 * incoming channels, and `load` puts them back in place. In between, the full and the split form
 * share two validity flags. Reading a form refreshes it first, and asking for it writable also
 * marks the other stale. At least one flag is set at any time, so a rebuild has a source.
 */
#include "audio/dsp/audio_buffer.hpp"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include <zentravox/speakers.h>

#include "audio/dsp/block_format.hpp"
#include "audio/dsp/sample_conversion.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

/// Keeps the loudness about the same when one channel is spread over several.
constexpr double spread_gain = 0.7;

/// One channel within a block of either layout.
template <class Sample>
struct Channel_View {
    Sample* first;
    std::size_t stride;

    Sample& operator[](std::size_t frame) const { return first[frame * stride]; }
};

// With 480 frames in stereo, channel 1 starts at sample 1 with stride 2 when interleaved, and at
// sample 480 with stride 1 when planar.
template <class Sample>
Channel_View<Sample> channel_in(std::span<Sample> block, Sample_Layout layout, std::size_t channels, std::size_t frames,
                                std::size_t channel) {
    if (layout == Sample_Layout::interleaved) return {block.data() + channel, channels};
    return {block.data() + channel * frames, 1};
}

/// From a value on the scale of `Sample` to the stored one.
template <class Sample>
float to_stored(float value) {
    // A float of 1.5 is limited to 1.0 and stored as 32768, while 16-bit samples are on the stored
    // scale already.
    if constexpr (std::is_same_v<Sample, float>) return std::clamp(value, -1.0F, 1.0F) * int16_full_scale;
    return value;
}

/// The same as `to_stored` over a run of samples.
void store_run(std::span<const std::int16_t> from, std::span<float> to) {
    sample_conversion::widen(from, to);
}

void store_run(std::span<const float> from, std::span<float> to) {
    sample_conversion::from_unit(from, to);
}

template <class Sample>
Sample from_stored(float value) {
    if constexpr (std::is_same_v<Sample, float>) {
        return std::clamp(value, -int16_full_scale, int16_full_scale) / int16_full_scale;
    } else {
        return round_to_int16(value);
    }
}

/// The same as `from_stored` over a run of samples.
void load_run(std::span<const float> from, std::span<std::int16_t> to) {
    sample_conversion::round(from, to);
}

void load_run(std::span<const float> from, std::span<float> to) {
    sample_conversion::to_unit(from, to);
}

// The storage must hold at least `channel + 1` blocks of `processing_frames`.
Splitting_Filter::Block block_of(std::vector<float>& storage, std::size_t channel) {
    return std::span(storage).subspan(channel * processing_frames).first<processing_frames>();
}

} // namespace

void Audio_Buffer::set_mono_downmix(bool mono_downmix) {
    // Setting the same mode again keeps the content.
    if (mono_downmix == m_mono_downmix) return;
    m_mono_downmix = mono_downmix;
    m_frames = 0;
    m_selected.clear();
    m_full.clear();
    // The empty full form counts as valid, or the next read would synthesize from bands of the old
    // channel count.
    m_full_valid = true;
    m_split_valid = false;
}

void Audio_Buffer::copy_from(std::span<const float> data, std::uint16_t channels, Sample_Layout layout,
                             Channel_Mask mask) {
    store(data, channels, layout, mask);
}

void Audio_Buffer::copy_from(std::span<const std::int16_t> data, std::uint16_t channels, Sample_Layout layout,
                             Channel_Mask mask) {
    store(data, channels, layout, mask);
}

void Audio_Buffer::copy_to(std::span<float> destination, Sample_Layout layout, Output_Channels channels) {
    load(destination, layout, channels);
}

void Audio_Buffer::copy_to(std::span<std::int16_t> destination, Sample_Layout layout, Output_Channels channels) {
    load(destination, layout, channels);
}

void Audio_Buffer::select_channels(std::uint16_t channels, Channel_Mask mask) {
    // Thrown before anything changes. It also keeps the shift below under the 64 bits of the mask.
    if (channels > max_buffer_channels) throw std::out_of_range("bitset test argument out of range");
    m_source_channels = channels;
    m_selected.clear();
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
        // Mask bits beyond the channel count are ignored: binary 1101 with three channels selects
        // 0 and 2.
        if (mask == SPEAKER_MONO || (mask >> channel & 1) != 0) m_selected.push_back(channel);
    }
}

template <class Sample>
void Audio_Buffer::store(std::span<const Sample> data, std::uint16_t channels, Sample_Layout layout,
                         Channel_Mask mask) {
    select_channels(channels, mask);
    // A source without channels gives an empty block instead of a division by zero; an incomplete
    // last frame is dropped.
    m_frames = channels == 0 ? 0 : data.size() / channels;
    m_full_valid = true;
    m_split_valid = false;
    // The common case, a channel after the other and none to average, goes run by run.
    if ((layout == Sample_Layout::planar || channels == 1) && m_selected.size() == num_channels_used()) {
        // Without a down-mix the two counts agree for any selection. With one, only a single
        // selected channel gets here.
        m_full.resize(m_frames * m_selected.size());
        for (std::size_t n = 0; n < m_selected.size(); ++n) {
            store_run(data.subspan(m_selected[n] * m_frames, m_frames), std::span(m_full).subspan(n * m_frames));
        }
        return;
    }
    // Zeros are needed because the channels are added up below. They also make a down-mix of no
    // channels one silent channel.
    m_full.assign(m_frames * num_channels_used(), 0.0F);
    if (m_frames == 0 || m_selected.empty()) return;

    float* target = m_full.data();
    for (const std::size_t channel : m_selected) {
        const auto source = channel_in(data, layout, channels, m_frames, channel);
        for (std::size_t i = 0; i < m_frames; ++i) target[i] += source[i];
        // In a down-mix the target stays put, so that each channel is added onto the same frames.
        if (!m_mono_downmix) target += m_frames;
    }
    const auto summed = static_cast<float>(m_mono_downmix ? m_selected.size() : 1);
    // The average is taken before the limit: 1.5 and 0.5 give 1.0, where limiting each first would
    // give 0.75.
    for (float& sample : m_full) sample = to_stored<Sample>(sample / summed);
}

template <class Sample>
void Audio_Buffer::load(std::span<Sample> destination, Sample_Layout layout, Output_Channels channels) {
    // An empty buffer leaves the destination as it was, not silenced.
    if (m_frames == 0) return;
    const bool expand = channels == Output_Channels::expanded;
    const std::size_t output_channels = expand ? m_source_channels : num_channels_used();
    // Expanding a down-mix writes the one stored channel to each position that was selected, so
    // this counts positions and not stored channels.
    const std::size_t filled_channels = expand ? m_selected.size() : output_channels;
    ZVX_ASSERT(destination.size() >= output_channels * m_frames);
    const auto output = destination.first(output_channels * m_frames);
    // Needed only where some positions receive no channel below and would keep the caller's old
    // samples.
    if (filled_channels < output_channels) std::ranges::fill(output, Sample{});

    const float* source = const_samples().data();
    for (std::size_t n = 0; n < filled_channels; ++n) {
        const auto target = channel_in(output, layout, output_channels, m_frames, expand ? m_selected[n] : n);
        if (target.stride == 1) {
            load_run(std::span(source, m_frames), std::span(target.first, m_frames));
        } else {
            for (std::size_t i = 0; i < m_frames; ++i) target[i] = from_stored<Sample>(source[i]);
        }
        if (!m_mono_downmix) source += m_frames;
    }
    // This applies even if one channel was selected, as long as the source had more. For 16-bit
    // samples the cast cuts towards zero: 1001 becomes 700.
    if (m_mono_downmix && output_channels > 1) {
        for (Sample& sample : output) sample = static_cast<Sample>(sample * spread_gain);
    }
}

std::span<const float> Audio_Buffer::const_samples() {
    do_update_full();
    return m_full;
}

std::span<float> Audio_Buffer::samples() {
    do_update_full();
    // Marked stale at once, since writes through the span go unseen. Ask for a new span after
    // using the split form: a rebuild overwrites what was written through an old one.
    m_split_valid = false;
    return m_full;
}

std::span<const float> Audio_Buffer::const_samples_split() {
    do_update_split();
    return m_split;
}

std::span<float> Audio_Buffer::samples_split() {
    do_update_split();
    m_full_valid = false;
    return m_split;
}

void Audio_Buffer::exchange_samples(std::vector<float>& samples, std::size_t frames) {
    // The selection is not touched, so the new samples must have the channel count in use, or
    // `load` would read the wrong runs.
    ZVX_ASSERT(samples.size() == frames * num_channels_used());
    m_full.swap(samples);
    m_frames = frames;
    m_full_valid = true;
    m_split_valid = false;
}

void Audio_Buffer::do_update_full() {
    if (m_full_valid) return;
    // The full form goes stale only in `samples_split`, after an analysis, so the filters and the
    // size of `m_full` still fit the bands.
    for (std::size_t channel = 0; channel < m_filters.size(); ++channel) {
        m_filters[channel].ThreeBandsSynthesis(block_of(m_split, channel), block_of(m_full, channel));
    }
    m_full_valid = true;
}

void Audio_Buffer::do_update_split() {
    if (m_split_valid) return;
    ZVX_ASSERT(m_frames == processing_frames);
    m_split.resize(m_full.size());
    // Filters stay with their channel from block to block; a changed count adds or drops them only
    // at the end.
    m_filters.resize(num_channels_used());
    for (std::size_t channel = 0; channel < m_filters.size(); ++channel) {
        m_filters[channel].ThreeBandsAnalysis(block_of(m_full, channel), block_of(m_split, channel));
    }
    m_split_valid = true;
}

std::unique_ptr<I_Audio_Buffer> Audio_Buffer_Factory::create_audio_buffer(bool mono_downmix) {
    return std::make_unique<Audio_Buffer>(mono_downmix);
}

} // namespace com::zentravox::audio
