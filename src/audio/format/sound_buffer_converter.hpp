#pragma once

#include <memory>

namespace com::zentravox::audio {

/// Converts interleaved frames between the internal 16-bit form and a device's samples, by bit depth: 8 is unsigned,
/// 16 signed, 24 signed and packed with its low byte first, 32 float.
///
/// The channel count may change on the way. Mono feeds the first two channels and stereo stays in them; many channels
/// are averaged to mono, and cut to their first two for stereo.
class SoundBufferConverter {
public:
    /// Null, with a log record, unless one side has 16 bits, the channel counts are equal or one of them is 1 or 2,
    /// and there is something to convert.
    static std::unique_ptr<SoundBufferConverter> getConverter(int in_bit_depth, int in_channels, int out_bit_depth,
                                                              int out_channels);

    static constexpr bool supports_bit_depth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

    virtual ~SoundBufferConverter() = default;

    /// The two buffers are separate, and need no alignment.
    virtual void convert(const void* input, void* output, int frames) const = 0;

    const int in_bit_depth;
    const int in_channels;
    const int out_bit_depth;
    const int out_channels;

protected:
    SoundBufferConverter(int in_bits, int in_count, int out_bits, int out_count)
        : in_bit_depth(in_bits), in_channels(in_count), out_bit_depth(out_bits), out_channels(out_count) {}
};

} // namespace com::zentravox::audio
