/*
 * Converts interleaved 16-bit frames from one speaker layout to another, both given as speaker
 * masks. GenericChannelConverter::create picks a converter class from the two masks and the expand
 * mode, and the constructors here work out channel positions, gains and the fill mask once, before
 * any samples arrive. After that, convert checks the room in the output, asks the converter
 * whether it can serve the layout, and hands the whole frames to its convert_frames. The bits of
 * the fill mask stand for channel positions in the target frame, not for speakers.
 */
#include "audio/format/generic_channel_converter.hpp"

#include <algorithm>
#include <bit>

#include "audio/format/front_pair.hpp"
#include "audio/format/samples.hpp"
#include "audio/format/speaker_channel_info.hpp"
#include "audio/format/surround_convert.hpp"

namespace com::zentravox::audio {
namespace {

using ExpandMode = GenericChannelConverter::ExpandMode;
using Sample = std::int16_t;

constexpr std::uint32_t left_speakers = SPEAKER_FRONT_LEFT | SPEAKER_BACK_LEFT | SPEAKER_FRONT_LEFT_OF_CENTER |
                                        SPEAKER_SIDE_LEFT | SPEAKER_TOP_FRONT_LEFT | SPEAKER_TOP_BACK_LEFT |
                                        SPEAKER_EAR_LEFT;
constexpr std::uint32_t right_speakers = SPEAKER_FRONT_RIGHT | SPEAKER_BACK_RIGHT | SPEAKER_FRONT_RIGHT_OF_CENTER |
                                         SPEAKER_SIDE_RIGHT | SPEAKER_TOP_FRONT_RIGHT | SPEAKER_TOP_BACK_RIGHT |
                                         SPEAKER_EAR_RIGHT;
constexpr std::uint32_t center_speakers = SPEAKER_FRONT_CENTER | SPEAKER_BACK_CENTER | SPEAKER_TOP_CENTER |
                                          SPEAKER_TOP_FRONT_CENTER | SPEAKER_TOP_BACK_CENTER | SPEAKER_MONO;
constexpr std::uint32_t full_range_speakers = ~std::uint32_t{SPEAKER_LOW_FREQUENCY};

constexpr bool is_stereo(std::uint32_t mask) {
    return mask == stereo_mask || mask == headphones_mask;
}

/// Some channels of a frame, among which a signal is shared or over which it is averaged.
class Channel_Group {
public:
    // Turns speaker bits into positions in the frame, taking the lowest set bit of rest and
    // clearing it on each pass. Speakers at positions 0 and 4 give m_channels 0x11 and a gain of
    // 1/2. Speakers that the layout lacks drop out.
    Channel_Group(std::uint32_t speakers, std::uint32_t layout) {
        for (std::uint32_t rest = speakers & layout; rest != 0; rest &= rest - 1) {
            m_channels |= 1U << SpeakerChannelInfo::indexOfChannelInMask(1U << std::countr_zero(rest), layout);
        }
        // An empty group keeps a gain of 0 instead of dividing by zero; average then gives silence
        // and share writes nothing.
        if (!empty()) m_gain = 1.0F / static_cast<float>(std::popcount(m_channels));
    }

    bool empty() const { return m_channels == 0; }
    std::uint32_t fill_mask() const { return m_channels; }

    // The sum is taken in 32 bits and scaled at the end, so loud channels do not overflow it:
    // 30000 and 20000 make 50000, beyond a 16-bit sample, and average to 25000.
    Sample average(const Sample* frame) const {
        std::int32_t sum = 0;
        for (std::uint32_t rest = m_channels; rest != 0; rest &= rest - 1) sum += frame[std::countr_zero(rest)];
        return saturate_sample(m_gain * static_cast<float>(sum));
    }

    // Splits the amplitude evenly: 1000 over two channels puts 500 in each. Channels outside the
    // group keep what the output held.
    void share(Sample sample, Sample* frame) const {
        const Sample part = saturate_sample(m_gain * sample);
        for (std::uint32_t rest = m_channels; rest != 0; rest &= rest - 1) frame[std::countr_zero(rest)] = part;
    }

private:
    std::uint32_t m_channels = 0;
    float m_gain = 0;
};

/// Loops over the frames for a converter that says what becomes of one.
template <class Derived>
class Frame_Converter : public GenericChannelConverter {
public:
    Frame_Converter(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : GenericChannelConverter(source, target, mode) {}

private:
    void convert_frames(const Sample* input, Sample* output, std::size_t frames) const final {
        for (; frames != 0; --frames, input += m_source_channels, output += m_target_channels) {
            // The cast binds the call at compile time, so there is one virtual call per block
            // rather than one per frame. Derived must be the very class that inherits from this
            // one, and its convert_frame must be public.
            static_cast<const Derived*>(this)->convert_frame(input, output);
        }
    }
};

class ChannelConverter_NoConverting final : public GenericChannelConverter {
public:
    ChannelConverter_NoConverting(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : GenericChannelConverter(source, target, mode) {
        m_fill_mask = full_fill_mask(SpeakerChannelInfo::channelsInMask(target));
    }

private:
    void convert_frames(const Sample* input, Sample* output, std::size_t frames) const override {
        std::copy_n(input, frames * m_source_channels, output);
    }
};

/// The commonest conversion, with constant strides so that the compiler can vectorise it.
class ChannelConverter_MonoToStereo final : public GenericChannelConverter {
public:
    ChannelConverter_MonoToStereo(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : GenericChannelConverter(source, target, mode) {
        m_fill_mask = full_fill_mask(2);
    }

private:
    void convert_frames(const Sample* input, Sample* output, std::size_t frames) const override {
        for (std::size_t frame = 0; frame < frames; ++frame) output[2 * frame] = output[2 * frame + 1] = input[frame];
    }
};

// Writes just the centre channel and claims only that one in the fill mask. choose_converter picks
// it only where the target has a front centre speaker.
class ChannelConverter_MonoToCenter final : public Frame_Converter<ChannelConverter_MonoToCenter> {
public:
    ChannelConverter_MonoToCenter(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter(source, target, mode),
          m_center_channel_index(SpeakerChannelInfo::indexOfChannelInMask(SPEAKER_FRONT_CENTER, target)) {
        m_fill_mask = 1U << m_center_channel_index;
    }

    void convert_frame(const Sample* input, Sample* output) const { output[m_center_channel_index] = input[0]; }

private:
    int m_center_channel_index;
};

/// The right speaker takes the source's last channel, which for mono is also its first.
template <int source_channels>
class To_Front_Pair final : public Frame_Converter<To_Front_Pair<source_channels>> {
public:
    // value() throws where the target has no front pair; choose_converter selects this class only
    // after front_pair_of has found one.
    To_Front_Pair(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter<To_Front_Pair>(source, target, mode), m_pair(front_pair_of(target).value()) {
        this->m_fill_mask = 1U << m_pair.left | 1U << m_pair.right;
    }

    void convert_frame(const Sample* input, Sample* output) const {
        output[m_pair.left] = input[0];
        output[m_pair.right] = input[source_channels - 1];
    }

private:
    Front_Pair m_pair;
};

using ChannelConverter_MonoToFrontLeftRight = To_Front_Pair<1>;
using ChannelConverter_StereoToFrontLeftRight = To_Front_Pair<2>;

/// All speakers together are as loud as a stereo pair would be.
class ChannelConverter_MonoToSurround final : public Frame_Converter<ChannelConverter_MonoToSurround> {
public:
    ChannelConverter_MonoToSurround(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter(source, target, mode) {
        m_fill_mask = Channel_Group(full_range_speakers, target).fill_mask();
        // Reads m_fill_mask, so that must be set first. With more than two channels the
        // low-frequency one is not counted: 5.1 has 5 speakers and a gain of 0.4, and 1000 becomes
        // 400. With one or two channels all count, which keeps the divisor above zero even for a
        // lone low-frequency speaker.
        const int speakers = std::popcount(m_target_channels > 2 ? m_fill_mask : target);
        m_gain = 2.0F / static_cast<float>(speakers);
    }

    void convert_frame(const Sample* input, Sample* output) const {
        std::fill_n(output, m_target_channels, saturate_sample(m_gain * input[0]));
    }

private:
    float m_gain;
};

class ChannelConverter_StereoToMono final : public Frame_Converter<ChannelConverter_StereoToMono> {
public:
    ChannelConverter_StereoToMono(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter(source, target, mode) {
        m_fill_mask = full_fill_mask(1);
    }

    void convert_frame(const Sample* input, Sample* output) const {
        // The addition is done in int, so 32767 + 32767 does not overflow, and the half fits a
        // sample again. The division rounds towards zero: a sum of -3 gives -1.
        output[0] = static_cast<Sample>((input[0] + input[1]) / 2);
    }
};

// Divides each input channel among the speakers of its side. The two groups cannot overlap, as
// left_speakers and right_speakers have no speaker in common; centre and low-frequency channels
// are in neither and stay unwritten.
class ChannelConverter_StereoToSurround final : public Frame_Converter<ChannelConverter_StereoToSurround> {
public:
    ChannelConverter_StereoToSurround(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter(source, target, mode), m_left(left_speakers, target), m_right(right_speakers, target) {
        m_fill_mask = m_left.fill_mask() | m_right.fill_mask();
    }

    void convert_frame(const Sample* input, Sample* output) const {
        m_left.share(input[0], output);
        m_right.share(input[1], output);
    }

private:
    // Without speakers on both sides an input channel would be lost, as with a target of only a
    // front centre, so convert refuses.
    bool can_convert() const override { return !m_left.empty() && !m_right.empty(); }

    Channel_Group m_left;
    Channel_Group m_right;
};

/// Averages every channel but the low-frequency one, if there is one; that alone gives silence.
class ChannelConverter_SurroundToMono final : public Frame_Converter<ChannelConverter_SurroundToMono> {
public:
    ChannelConverter_SurroundToMono(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter(source, target, mode), m_full_range(full_range_speakers, source) {
        m_fill_mask = full_fill_mask(1);
    }

    void convert_frame(const Sample* input, Sample* output) const { output[0] = m_full_range.average(input); }

private:
    Channel_Group m_full_range;
};

// Centre speakers belong to both groups and weigh as much as any side speaker. With front left,
// centre and back left at 3000, 600 and 900, the left output is 4500 / 3 = 1500. The low-frequency
// channel is in neither group.
class ChannelConverter_SurroundToStereo final : public Frame_Converter<ChannelConverter_SurroundToStereo> {
public:
    ChannelConverter_SurroundToStereo(std::uint32_t source, std::uint32_t target, ExpandMode mode)
        : Frame_Converter(source, target, mode),
          m_left(left_speakers | center_speakers, source),
          m_right(right_speakers | center_speakers, source) {
        m_fill_mask = full_fill_mask(2);
    }

    void convert_frame(const Sample* input, Sample* output) const {
        output[0] = m_left.average(input);
        output[1] = m_right.average(input);
    }

private:
    Channel_Group m_left;
    Channel_Group m_right;
};

template <class Converter>
std::unique_ptr<GenericChannelConverter> make(std::uint32_t source, std::uint32_t target, ExpandMode mode) {
    return std::make_unique<Converter>(source, target, mode);
}

// The order of the tests matters: equal and stereo-to-stereo layouts leave first, so the stereo
// branch never sees a stereo target, and mono looks for a stereo target before a front pair, which
// a stereo layout has too.
auto choose_converter(std::uint32_t source, std::uint32_t target, ExpandMode mode) {
    if (source == target || (is_stereo(source) && is_stereo(target))) return &make<ChannelConverter_NoConverting>;

    const bool to_front_pair = mode != ExpandMode::Surround && front_pair_of(target);
    if (is_stereo(source)) {
        if (target == mono_mask) return &make<ChannelConverter_StereoToMono>;
        if (to_front_pair) return &make<ChannelConverter_StereoToFrontLeftRight>;
        return &make<ChannelConverter_StereoToSurround>;
    }
    if (source == mono_mask) {
        if (is_stereo(target)) return &make<ChannelConverter_MonoToStereo>;
        // Center mode without a front centre speaker falls through to the front pair, and without
        // that to all speakers.
        if (mode == ExpandMode::Center && (target & SPEAKER_FRONT_CENTER)) return &make<ChannelConverter_MonoToCenter>;
        if (to_front_pair) return &make<ChannelConverter_MonoToFrontLeftRight>;
        return &make<ChannelConverter_MonoToSurround>;
    }
    if (is_stereo(target)) return &make<ChannelConverter_SurroundToStereo>;
    if (target == mono_mask) return &make<ChannelConverter_SurroundToMono>;
    return &make<ChannelConverter_SurroundConvert>;
}

} // namespace

std::unique_ptr<GenericChannelConverter> GenericChannelConverter::create(std::uint32_t source_mask,
                                                                         std::uint32_t target_mask, ExpandMode mode) {
    // A zero mask has no channels, and convert divides by the source's channel count.
    if (source_mask == 0 || target_mask == 0) return nullptr;
    return choose_converter(source_mask, target_mask, mode)(source_mask, target_mask, mode);
}

GenericChannelConverter::GenericChannelConverter(std::uint32_t source_mask, std::uint32_t target_mask, ExpandMode mode)
    : m_source_mask(source_mask),
      m_target_mask(target_mask),
      m_expand_mode(mode),
      m_source_channels(SpeakerChannelInfo::channelsInMask(source_mask)),
      m_target_channels(SpeakerChannelInfo::channelsInMask(target_mask)) {}

bool GenericChannelConverter::convert(std::span<const Sample> input, std::span<Sample> output,
                                      std::uint32_t& fill_mask) const {
    // From stereo to six channels, 960 input samples need room for 2880. Too short an output
    // returns before fill_mask is written.
    if (output.size() < input.size() * m_target_channels / m_source_channels) return false;
    if (!can_convert()) {
        fill_mask = 0;
        return false;
    }
    // The integer division drops an unfinished frame at the end: 7 stereo samples make 3 frames.
    convert_frames(input.data(), output.data(), input.size() / m_source_channels);
    fill_mask = m_fill_mask;
    return true;
}

} // namespace com::zentravox::audio
