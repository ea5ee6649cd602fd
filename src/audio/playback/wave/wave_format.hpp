#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// The samples of a wave file, as its format chunk describes them.
struct Wave_Format {
    static constexpr std::uint32_t max_sample_rate = 384000;

    /// Nothing that we read lies further into the chunk.
    static constexpr std::size_t max_chunk_size = 40;

    std::uint32_t m_FormatChannels = 0;
    std::uint32_t m_SampleRate = 0;
    std::uint32_t m_BytesPerSample = 0;
    std::uint32_t m_ChannelMask = 0;
    bool m_IsFloat = false;

    std::uint32_t frame_bytes() const { return m_FormatChannels * m_BytesPerSample; }
};

/// Reads the contents of a format chunk: integers of 8 to 32 bits or 32-bit floats, in the plain or the extensible
/// layout. `invalid_wave_file` if the fields contradict each other, `wave_file_type_not_supported` for anything else.
Error checkFormatHeader(Byte_View contents, Wave_Format& format);

/// Converts a file's samples, of which there must be as many as `samples` holds.
void convert_to_16_bits(const Wave_Format& format, Byte_View source, std::span<std::int16_t> samples);

} // namespace com::zentravox::audio
