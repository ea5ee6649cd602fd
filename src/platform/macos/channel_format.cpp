#include "platform/macos/channel_format.hpp"

#include "audio/format/speaker_channel_info.hpp"
#include "base/apple/channel_labels.hpp"
#include "platform/macos/object_properties.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::uint32_t back_pair = SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
constexpr std::uint32_t side_pair = SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT;
constexpr std::uint32_t inner_pair = SPEAKER_FRONT_LEFT_OF_CENTER | SPEAKER_FRONT_RIGHT_OF_CENTER;
constexpr std::uint32_t front_three = stereo_mask | SPEAKER_FRONT_CENTER;
constexpr std::uint32_t top_corners =
    SPEAKER_TOP_FRONT_LEFT | SPEAKER_TOP_FRONT_RIGHT | SPEAKER_TOP_BACK_LEFT | SPEAKER_TOP_BACK_RIGHT;

struct Named_Layout {
    AudioChannelLayoutTag tag;
    std::uint32_t mask;
};

constexpr Named_Layout named_layouts[]{
    {kAudioChannelLayoutTag_Mono, mono_mask},
    {kAudioChannelLayoutTag_Stereo, stereo_mask},
    {kAudioChannelLayoutTag_StereoHeadphones, headphones_mask},
    {kAudioChannelLayoutTag_Binaural, headphones_mask},
    {kAudioChannelLayoutTag_Quadraphonic, stereo_mask | back_pair},
    {kAudioChannelLayoutTag_Pentagonal, front_three | back_pair},
    {kAudioChannelLayoutTag_Hexagonal, front_three | back_pair | SPEAKER_BACK_CENTER},
    {kAudioChannelLayoutTag_Octagonal, front_three | back_pair | SPEAKER_BACK_CENTER | side_pair},
    {kAudioChannelLayoutTag_Cube, stereo_mask | back_pair | top_corners},
    {kAudioChannelLayoutTag_MPEG_5_1_A, front_three | SPEAKER_LOW_FREQUENCY | back_pair},
    {kAudioChannelLayoutTag_MPEG_6_1_A, front_three | SPEAKER_LOW_FREQUENCY | SPEAKER_BACK_CENTER | side_pair},
    {kAudioChannelLayoutTag_MPEG_7_1_C, front_three | SPEAKER_LOW_FREQUENCY | back_pair | side_pair},
    {kAudioChannelLayoutTag_AudioUnit_6_0, front_three | SPEAKER_BACK_CENTER | side_pair},
    {kAudioChannelLayoutTag_AudioUnit_7_0, front_three | back_pair | side_pair},
    {kAudioChannelLayoutTag_AudioUnit_7_0_Front, front_three | inner_pair | side_pair},
    {kAudioChannelLayoutTag_AAC_6_0, front_three | back_pair | SPEAKER_BACK_CENTER},
};

} // namespace

std::uint32_t initChannelFormat(const Host& host, std::span<const std::byte> layout) {
    const auto head = head_of<AudioChannelLayout>(layout);
    if (head.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelBitmap) return head.mChannelBitmap;
    if (head.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelDescriptions) {
        const auto mask = speakers_of_channels(trailing_array<AudioChannelDescription>(
            layout, offsetof(AudioChannelLayout, mChannelDescriptions), head.mNumberChannelDescriptions));
        if (!mask) log_status(host, no_speakers_assigned, noErr, MESSAGELEVEL_INFO);
        return mask.value_or(stereo_mask);
    }
    const auto named = std::ranges::find(named_layouts, head.mChannelLayoutTag, &Named_Layout::tag);
    return named == std::end(named_layouts) ? 0 : named->mask;
}

AudioChannelLayout layout_of_speakers(std::uint32_t mask) {
    // Core Audio's bitmap has no bits for these two.
    if (mask == headphones_mask) mask = stereo_mask;
    if (mask == mono_mask) mask = SPEAKER_FRONT_LEFT;
    return {.mChannelLayoutTag = kAudioChannelLayoutTag_UseChannelBitmap, .mChannelBitmap = mask};
}

} // namespace com::zentravox::audio
