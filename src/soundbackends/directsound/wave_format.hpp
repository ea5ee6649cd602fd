#pragma once

#include <cstdint>

#include "soundbackends/common/plugin.hpp"
#include "soundbackends/directsound/windows.hpp"

namespace com::zentravox::soundbackend::directsound {

/// Sound moves in blocks, of which a device's looping buffer holds one second.
inline constexpr DWORD block_milliseconds = 20;
inline constexpr DWORD blocks_per_buffer = 50;

constexpr DWORD block_frames(const WAVEFORMATEX& format) {
    return format.nSamplesPerSec * block_milliseconds / 1000;
}

constexpr DWORD block_bytes(const WAVEFORMATEX& format) {
    return block_frames(format) * format.nBlockAlign;
}

WAVEFORMATEX pcm_format(DWORD rate, int channels, int bits);

/// Of 16 bits. The mask is one of ours, and may name ears or a mono channel.
WAVEFORMATEXTENSIBLE extensible_format(DWORD rate, int channels, std::uint32_t mask);

/// What the host is told of a format that DirectSound has reported.
Stream_Format stream_format_of(const WAVEFORMATEXTENSIBLE& format);

/// 0 for a configuration that names no speakers.
std::uint32_t mask_of_speaker_configuration(DWORD configuration);

} // namespace com::zentravox::soundbackend::directsound
