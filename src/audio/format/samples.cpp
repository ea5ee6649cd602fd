/*
 * Writes silence over the channels of an interleaved block whose bits are clear in the fill mask,
 * and leaves the rest of the block as it was.
 */
#include "audio/format/samples.hpp"

#include <bit>
#include <cstddef>
#include <cstring>

#include "audio/format/speaker_channel_info.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

template <std::size_t sample_bytes>
void silence_channels(void* buffer, std::size_t frames, std::size_t channels, std::uint32_t unfilled) {
    // Unsigned 8-bit samples rest at 128; the wider formats, float included, are silent with all
    // bytes 0.
    constexpr int zero_level = sample_bytes == 1 ? 128 : 0;
    // Each round drops the lowest set bit: with 6 channels and fill mask 0b000011, unfilled is
    // 0b111100, and channels 2, 3, 4 and 5 are silenced in turn.
    for (; unfilled != 0; unfilled &= unfilled - 1) {
        const auto channel = static_cast<std::size_t>(std::countr_zero(unfilled));
        for (std::size_t frame = 0; frame < frames; ++frame) {
            std::memset(static_cast<std::byte*>(buffer) + (frame * channels + channel) * sample_bytes, zero_level,
                        sample_bytes);
        }
    }
}

} // namespace

void fillChannels(void* buffer, int frames, int channels, std::uint32_t fill_mask, int bit_depth) {
    // A negative count would turn into a huge size_t below.
    if (frames <= 0) return;
    const std::uint32_t unfilled = full_fill_mask(channels) & ~fill_mask;
    switch (bit_depth) {
        case 8: return silence_channels<1>(buffer, frames, channels, unfilled);
        case 16: return silence_channels<2>(buffer, frames, channels, unfilled);
        case 24: return silence_channels<3>(buffer, frames, channels, unfilled);
        case 32: return silence_channels<4>(buffer, frames, channels, unfilled);
        default: ZVX_ASSERT(false);
    }
}

} // namespace com::zentravox::audio
