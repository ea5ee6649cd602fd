/*
 * Works out once, at construction, how each target channel is mixed from the source, and replays
 * the result for every frame. Mix_Matrix passes shared speakers straight through, then folds the
 * missing ones, and scales all terms at the end. The constructor flattens its rows into m_program
 * with jump steps between them, and records the written channels in m_fill_mask. convert_frames
 * needs only the program, so the matrix is discarded.
 */
#include "audio/format/surround_convert.hpp"

#include <algorithm>

#include "audio/format/front_pair.hpp"
#include "audio/format/samples.hpp"
#include "audio/format/speaker_channel_info.hpp"

namespace com::zentravox::audio {
namespace {

using MixStep = ChannelConverter_SurroundConvert::MixStep;

/// The speakers among which a missing one is shared equally. The front speakers stand for the target's front pair.
struct Fold {
    std::uint32_t missing;
    std::vector<std::uint32_t> into;
};

/// The first line whose speakers the target has applies; a speaker without one is dropped.
const std::vector<Fold>& folds() {
    // For one missing speaker, the preferred lines must stand before the fallbacks. Side left is
    // shared by back left and front left if the target has both, else by back centre and front
    // left, and last goes to front left alone.
    static const std::vector<Fold> table{
        {SPEAKER_FRONT_CENTER, {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT}},
        {SPEAKER_BACK_LEFT, {SPEAKER_BACK_CENTER}},
        {SPEAKER_BACK_LEFT, {SPEAKER_FRONT_LEFT}},
        {SPEAKER_BACK_RIGHT, {SPEAKER_BACK_CENTER}},
        {SPEAKER_BACK_RIGHT, {SPEAKER_FRONT_RIGHT}},
        {SPEAKER_FRONT_LEFT_OF_CENTER, {SPEAKER_SIDE_LEFT, SPEAKER_FRONT_LEFT}},
        {SPEAKER_FRONT_LEFT_OF_CENTER, {SPEAKER_FRONT_LEFT}},
        {SPEAKER_FRONT_RIGHT_OF_CENTER, {SPEAKER_SIDE_RIGHT, SPEAKER_FRONT_RIGHT}},
        {SPEAKER_FRONT_RIGHT_OF_CENTER, {SPEAKER_FRONT_RIGHT}},
        {SPEAKER_BACK_CENTER, {SPEAKER_BACK_LEFT, SPEAKER_BACK_RIGHT}},
        {SPEAKER_BACK_CENTER, {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT}},
        {SPEAKER_SIDE_LEFT, {SPEAKER_BACK_LEFT, SPEAKER_FRONT_LEFT}},
        {SPEAKER_SIDE_LEFT, {SPEAKER_BACK_CENTER, SPEAKER_FRONT_LEFT}},
        {SPEAKER_SIDE_LEFT, {SPEAKER_FRONT_LEFT}},
        {SPEAKER_SIDE_RIGHT, {SPEAKER_BACK_RIGHT, SPEAKER_FRONT_RIGHT}},
        {SPEAKER_SIDE_RIGHT, {SPEAKER_BACK_CENTER, SPEAKER_FRONT_RIGHT}},
        {SPEAKER_SIDE_RIGHT, {SPEAKER_FRONT_RIGHT}},
    };
    return table;
}

/// The terms that make up each channel of the target.
class Mix_Matrix {
public:
    Mix_Matrix(std::uint32_t source, std::uint32_t target)
        : m_source(source), m_target(target), m_terms(SpeakerChannelInfo::channelsInMask(target)) {
        for (int bit = 0; bit < max_channels; ++bit) {
            if ((source & target) >> bit & 1) keep(1U << bit);
        }
        for (int bit = 0; bit < max_channels; ++bit) {
            if ((source & ~target) >> bit & 1) fold(1U << bit);
        }
        // Comes last because it needs the final counts of mapped speakers and fed channels.
        normalise();
    }

    const std::vector<std::vector<MixStep>>& terms() const { return m_terms; }

private:
    void keep(std::uint32_t speaker) {
        add(speaker, SpeakerChannelInfo::indexOfChannelInMask(speaker, m_target), 1);
        ++m_mapped_speakers;
    }

    void fold(std::uint32_t speaker) {
        const auto rule = std::ranges::find_if(folds(), [&](const Fold& candidate) {
            // Every neighbour has to be there: each gets an equal share, so with one absent a part
            // of the signal would be lost.
            return candidate.missing == speaker &&
                   std::ranges::all_of(candidate.into, [&](auto neighbour) { return channel_of(neighbour) >= 0; });
        });
        // A dropped speaker is not counted as mapped, so it does not lower the gain of the others.
        if (rule == folds().end()) return;
        const float share = 1.0F / static_cast<float>(rule->into.size());
        for (const auto neighbour : rule->into) add(speaker, channel_of(neighbour), share);
        ++m_mapped_speakers;
    }

    int channel_of(std::uint32_t neighbour) const {
        if ((neighbour & stereo_mask) == 0) return SpeakerChannelInfo::indexOfChannelInMask(neighbour, m_target);
        const auto pair = front_pair_of(m_target);
        // The -1 rules out every fold that names a front speaker.
        if (!pair) return -1;
        return neighbour == SPEAKER_FRONT_LEFT ? pair->left : pair->right;
    }

    void add(std::uint32_t speaker, int target_channel, float coefficient) {
        // The speaker is a bit of the source, so this is 0 to 31: it fits the int8_t and cannot be
        // taken for a jump, which is negative.
        const auto source_channel = SpeakerChannelInfo::indexOfChannelInMask(speaker, m_source);
        m_terms[target_channel].push_back({static_cast<std::int8_t>(source_channel), coefficient});
    }

    /// Fewer speakers carry more signals each, so each signal gets less.
    void normalise() {
        // Take front left, front right, front centre, back left and back right, going to the same
        // layout without the centre: 5 speakers are mapped and 4 channels fed, so a kept speaker's
        // 1 becomes 0.8 and the centre's 0.5 becomes 0.4. With nothing mapped there are no terms,
        // and the division is not reached.
        const auto fed = std::ranges::count_if(m_terms, [](const auto& terms) { return !terms.empty(); });
        for (auto& terms : m_terms) {
            for (auto& term : terms)
                term.coefficient *= static_cast<float>(fed) / static_cast<float>(m_mapped_speakers);
        }
    }

    std::uint32_t m_source;
    std::uint32_t m_target;
    std::vector<std::vector<MixStep>> m_terms;
    int m_mapped_speakers = 0;
};

} // namespace

ChannelConverter_SurroundConvert::ChannelConverter_SurroundConvert(std::uint32_t source, std::uint32_t target,
                                                                   ExpandMode mode)
    : GenericChannelConverter(source, target, mode) {
    // The program starts at the first channel, and so writes it even if nothing goes there.
    m_fill_mask = 1;
    int current = 0;
    const Mix_Matrix matrix(source, target);
    for (int channel = 0; const auto& terms : matrix.terms()) {
        if (!terms.empty()) {
            // Going from channel 0 to channel 2 gives -2; channel 1 is passed over and its fill
            // bit stays clear. If channel 0 has no terms, the program opens with a jump, which
            // writes 0 there.
            if (channel != current) m_program.push_back({static_cast<std::int8_t>(current - channel), 0});
            m_program.insert(m_program.end(), terms.begin(), terms.end());
            m_fill_mask |= 1U << channel;
            current = channel;
        }
        ++channel;
    }
}

void ChannelConverter_SurroundConvert::convert_frames(const std::int16_t* input, std::int16_t* output,
                                                      std::size_t frames) const {
    for (; frames != 0; --frames, input += m_source_channels, output += m_target_channels) {
        std::int16_t* channel = output;
        // Summed in float and limited only when the channel ends, since coefficients such as 0.8
        // and 0.4 can add up to more than full scale.
        float sum = 0;
        // No jump follows the last row, so the store after this loop finishes its channel.
        for (const MixStep& step : m_program) {
            if (step.code >= 0) {
                sum += step.coefficient * input[step.code];
            } else {
                *channel = saturate_sample(sum);
                // The code is negative, so subtracting it moves forward: -2 advances two channels.
                channel -= step.code;
                sum = 0;
            }
        }
        *channel = saturate_sample(sum);
    }
}

} // namespace com::zentravox::audio
