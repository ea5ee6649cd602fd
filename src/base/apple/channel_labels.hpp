/*
 * Translates Core Audio's channel labels into the speaker bits used by the rest of the program.
 * One function maps a single label, and the other joins the bits of a whole layout into a mask and
 * decides what a layout without any known speaker means.
 */
#pragma once

#include <CoreAudio/CoreAudioTypes.h>
#include <zentravox/speakers.h>

#include <cstdint>
#include <optional>
#include <span>

namespace com::zentravox {

/// The speaker bit of one of Core Audio's channel labels, or 0.
constexpr std::uint32_t speaker_of_label(AudioChannelLabel label) {
    // Several labels may share a speaker, so the mapping cannot be reversed. The plain surround
    // labels go to the back speakers, and the side speakers are reached through the "direct" ones.
    switch (label) {
        case kAudioChannelLabel_Left: return SPEAKER_FRONT_LEFT;
        case kAudioChannelLabel_Right: return SPEAKER_FRONT_RIGHT;
        case kAudioChannelLabel_Center:
        case kAudioChannelLabel_CenterSurroundDirect: return SPEAKER_FRONT_CENTER;
        case kAudioChannelLabel_LFEScreen: return SPEAKER_LOW_FREQUENCY;
        case kAudioChannelLabel_LeftSurround:
        case kAudioChannelLabel_RearSurroundLeft: return SPEAKER_BACK_LEFT;
        case kAudioChannelLabel_RightSurround:
        case kAudioChannelLabel_RearSurroundRight: return SPEAKER_BACK_RIGHT;
        case kAudioChannelLabel_LeftCenter: return SPEAKER_FRONT_LEFT_OF_CENTER;
        case kAudioChannelLabel_RightCenter: return SPEAKER_FRONT_RIGHT_OF_CENTER;
        case kAudioChannelLabel_CenterSurround: return SPEAKER_BACK_CENTER;
        case kAudioChannelLabel_LeftSurroundDirect: return SPEAKER_SIDE_LEFT;
        case kAudioChannelLabel_RightSurroundDirect: return SPEAKER_SIDE_RIGHT;
        case kAudioChannelLabel_TopCenterSurround: return SPEAKER_TOP_CENTER;
        case kAudioChannelLabel_VerticalHeightLeft: return SPEAKER_TOP_FRONT_LEFT;
        case kAudioChannelLabel_VerticalHeightCenter: return SPEAKER_TOP_FRONT_CENTER;
        case kAudioChannelLabel_VerticalHeightRight: return SPEAKER_TOP_FRONT_RIGHT;
        case kAudioChannelLabel_TopBackLeft: return SPEAKER_TOP_BACK_LEFT;
        case kAudioChannelLabel_TopBackCenter: return SPEAKER_TOP_BACK_CENTER;
        case kAudioChannelLabel_TopBackRight: return SPEAKER_TOP_BACK_RIGHT;
        case kAudioChannelLabel_Mono: return SPEAKER_MONO;
        case kAudioChannelLabel_HeadphonesLeft: return SPEAKER_EAR_LEFT;
        case kAudioChannelLabel_HeadphonesRight: return SPEAKER_EAR_RIGHT;
        // Labels without a case, such as unknown or discrete channels, add nothing to a mask.
        default: return 0;
    }
}

/// The speaker mask of a layout that describes each channel. Nothing if there are several channels and none has a
/// speaker; the caller then tells the user `no_speakers_assigned`, and takes stereo.
constexpr std::optional<std::uint32_t> speakers_of_channels(std::span<const AudioChannelDescription> channels) {
    std::uint32_t mask = 0;
    // Channels with the same speaker merge into one bit, and those without one leave no trace.
    // Left, Right and an unknown label give two bits for three channels, so the mask does not tell
    // the channel count.
    for (const AudioChannelDescription& channel : channels) mask |= speaker_of_label(channel.mChannelLabel);
    // An empty list yields a mask of 0, which is a value and not the same as nothing. Callers have
    // to tell the two apart.
    if (mask != 0 || channels.empty()) return mask;
    // A single channel without a known label can be taken as mono, but for two or more there is no
    // telling which is which.
    return channels.size() == 1 ? std::optional<std::uint32_t>(SPEAKER_MONO) : std::nullopt;
}

inline constexpr const char* no_speakers_assigned =
    "No speakers assigned to channels. Please do this in AUDIO MIDI SETUP of osx. Defaulting to stereo for now";

} // namespace com::zentravox
