#pragma once

#include <cstdint>
#include <functional>

namespace com::zentravox::audio {

/// The host's ways into playback. Any may be empty, as it is when made from a null function pointer.
///
/// They run on a device's thread with none of the engine's locks held, so they may call the engine.
struct Playback_Callbacks {
    /// A talker's decoded voice, mono or stereo, before volume and placement.
    std::function<void(std::uint64_t connection, std::uint16_t client, std::int16_t* samples, int frames, int channels)>
        onEditPlaybackVoiceDataEvent;

    /// A talker's sound on the device's speakers, after volume and placement.
    std::function<void(std::uint64_t connection, std::uint16_t client, std::int16_t* samples, int frames, int channels,
                       const std::uint32_t* speakers, std::uint32_t* fill_mask)>
        onEditPostProcessVoiceDataEvent;

    /// All sound of a connection, in every period.
    std::function<void(std::uint64_t connection, std::int16_t* samples, int frames, int channels,
                       const std::uint32_t* speakers, std::uint32_t* fill_mask)>
        onEditMixedPlaybackVoiceDataEvent;

    /// These may replace the gain that a placed source has at its distance.
    std::function<void(std::uint64_t connection, std::uint16_t client, float distance, float* volume)>
        onCustom3dRolloffCalculationClientEvent;
    std::function<void(std::uint64_t connection, std::uint64_t wave, float distance, float* volume)>
        onCustom3dRolloffCalculationWaveEvent;
};

} // namespace com::zentravox::audio
