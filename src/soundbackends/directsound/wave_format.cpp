#include "soundbackends/directsound/wave_format.hpp"

#include <ks.h>
#include <ksmedia.h>

namespace com::zentravox::soundbackend::directsound {
namespace {

constexpr std::uint32_t front_pair = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
constexpr std::uint32_t back_pair = SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
constexpr std::uint32_t side_pair = SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT;
constexpr std::uint32_t inner_pair = SPEAKER_FRONT_LEFT_OF_CENTER | SPEAKER_FRONT_RIGHT_OF_CENTER;
constexpr std::uint32_t ears = SPEAKER_EAR_LEFT | SPEAKER_EAR_RIGHT;
constexpr std::uint32_t front_and_bass = front_pair | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY;

constexpr GUID pcm_subformat{STATIC_KSDATAFORMAT_SUBTYPE_PCM};

DWORD windows_mask(std::uint32_t mask) {
    if (mask == ears) return front_pair;
    return mask == SPEAKER_MONO ? SPEAKER_FRONT_CENTER : mask;
}

} // namespace

WAVEFORMATEX pcm_format(DWORD rate, int channels, int bits) {
    const auto frame_bytes = static_cast<WORD>(channels * bits / 8);
    return {.wFormatTag = WAVE_FORMAT_PCM,
            .nChannels = static_cast<WORD>(channels),
            .nSamplesPerSec = rate,
            .nAvgBytesPerSec = rate * frame_bytes,
            .nBlockAlign = frame_bytes,
            .wBitsPerSample = static_cast<WORD>(bits)};
}

WAVEFORMATEXTENSIBLE extensible_format(DWORD rate, int channels, std::uint32_t mask) {
    WAVEFORMATEXTENSIBLE format{.Format = pcm_format(rate, channels, 16),
                                .Samples = {.wValidBitsPerSample = 16},
                                .dwChannelMask = windows_mask(mask),
                                .SubFormat = pcm_subformat};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    return format;
}

Stream_Format stream_format_of(const WAVEFORMATEXTENSIBLE& format) {
    const WAVEFORMATEX& plain = format.Format;
    const std::uint32_t implied_mask = plain.nChannels == 1 ? SPEAKER_MONO : front_pair;
    return {plain.nChannels, plain.wBitsPerSample, static_cast<int>(plain.nSamplesPerSec),
            plain.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? std::uint32_t{format.dwChannelMask} : implied_mask};
}

std::uint32_t mask_of_speaker_configuration(DWORD configuration) {
    switch (DSSPEAKER_CONFIG(configuration)) {
        case DSSPEAKER_HEADPHONE: return ears;
        case DSSPEAKER_MONO: return SPEAKER_MONO;
        case DSSPEAKER_QUAD: return front_pair | back_pair;
        case DSSPEAKER_STEREO: return DSSPEAKER_GEOMETRY(configuration) == DSSPEAKER_GEOMETRY_MAX ? ears : front_pair;
        case DSSPEAKER_SURROUND: return front_pair | SPEAKER_FRONT_CENTER | SPEAKER_BACK_CENTER;
        case DSSPEAKER_5POINT1: return front_and_bass | back_pair;
        case DSSPEAKER_7POINT1: return front_and_bass | back_pair | inner_pair;
        case DSSPEAKER_7POINT1_SURROUND: return front_and_bass | back_pair | side_pair;
        case DSSPEAKER_5POINT1_SURROUND: return front_and_bass | side_pair;
        default: return 0;
    }
}

} // namespace com::zentravox::soundbackend::directsound
