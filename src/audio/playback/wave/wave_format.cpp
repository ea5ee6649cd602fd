/*
 * Judges a wave file's format chunk and turns samples of an accepted format into 16-bit integers.
 * The fields are read in file order into a Wave_Format, and one of two helpers judges the part
 * that depends on the tag. A refused chunk leaves the struct partly filled, so its contents count
 * only after Error::ok.
 */
#include "audio/playback/wave/wave_format.hpp"

#include <array>

#include "audio/format/samples.hpp"
#include "audio/format/sound_buffer_converter.hpp"
#include "audio/format/speaker_channel_info.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::uint16_t tag_pcm = 1;
constexpr std::uint16_t tag_float = 3;
constexpr std::uint16_t tag_extensible = 0xFFFE;

constexpr unsigned max_plain_channels = 2;
constexpr unsigned max_extensible_channels = 31;
constexpr unsigned extension_size = 22;
constexpr int float_bits = 32;

using Sub_Format = std::array<std::uint8_t, 16>;

// The two identifiers differ in their first byte alone, which repeats the tag of the plain layout.
constexpr Sub_Format sub_format_of(std::uint8_t tag) {
    return {tag, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
}

constexpr Sub_Format FORMAT_SUBTYPE_PCM = sub_format_of(tag_pcm);
constexpr Sub_Format FORMAT_SUBTYPE_IEEE_FLOAT = sub_format_of(tag_float);

bool accept_plain_layout(std::uint16_t tag, Wave_Format& format) {
    format.m_ChannelMask = format.m_FormatChannels == 1 ? mono_mask : stereo_mask;
    format.m_IsFloat = tag == tag_float;
    return (tag == tag_pcm || tag == tag_float) && format.m_FormatChannels <= max_plain_channels;
}

bool accept_extension(Byte_Reader& reader, int bits, Wave_Format& format) {
    const auto size = reader.little_endian<std::uint16_t>();
    const auto valid_bits = reader.little_endian<std::uint16_t>();
    format.m_ChannelMask = reader.little_endian<std::uint32_t>();
    const Sub_Format sub_format = reader.array<sizeof(Sub_Format)>();
    format.m_IsFloat = sub_format == FORMAT_SUBTYPE_IEEE_FLOAT;

    const unsigned speakers = SpeakerChannelInfo::channelsInMask(format.m_ChannelMask);
    // A sample may use fewer bits than its container has, as 24 in 32, but not more.
    return size == extension_size && valid_bits <= bits && speakers == format.m_FormatChannels &&
           speakers <= max_extensible_channels && (format.m_IsFloat || sub_format == FORMAT_SUBTYPE_PCM);
}

} // namespace

Error checkFormatHeader(Byte_View contents, Wave_Format& format) {
    Byte_Reader reader(contents);
    const auto tag = reader.little_endian<std::uint16_t>();
    format.m_FormatChannels = reader.little_endian<std::uint16_t>();
    format.m_SampleRate = reader.little_endian<std::uint32_t>();
    const auto byte_rate = reader.little_endian<std::uint32_t>();
    const auto block_align = reader.little_endian<std::uint16_t>();
    const int bits = reader.little_endian<std::uint16_t>();
    format.m_BytesPerSample = bits / 8;

    const bool layout =
        tag == tag_extensible ? accept_extension(reader, bits, format) : accept_plain_layout(tag, format);
    const bool width = format.m_IsFloat ? bits == float_bits : SoundBufferConverter::supports_bit_depth(bits);
    const bool rate = format.m_SampleRate != 0 && format.m_SampleRate <= Wave_Format::max_sample_rate;
    // One test of the reader after the last field covers a chunk that ended early: the plain
    // layout takes 16 bytes, the extensible one 40.
    if (!reader.ok() || !layout || format.m_FormatChannels == 0 || !width || !rate) {
        return Error::wave_file_type_not_supported;
    }
    // Stereo at 16 bits and 48000 Hz must declare blocks of 4 bytes and 192000 bytes a second.
    const bool consistent = block_align == format.frame_bytes() && byte_rate == block_align * format.m_SampleRate;
    return consistent ? Error::ok : Error::invalid_wave_file;
}

void convert_to_16_bits(const Wave_Format& format, Byte_View source, std::span<std::int16_t> samples) {
    const std::size_t width = format.m_BytesPerSample;
    // A width of 1 cannot take the loop below, where the first index would wrap below zero.
    // Integers of 32 bits do take it, so a width of 4 gets here for floats alone.
    if (format.m_IsFloat || width == 1) {
        const auto converter =
            SoundBufferConverter::getConverter(static_cast<int>(width) * 8, 1, internal_bit_depth, 1);
        converter->convert(source.data(), samples.data(), static_cast<int>(samples.size()));
        return;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Keeps the two most significant bytes and cuts off the rest without rounding. At 24 bits,
        // sample 0 comes from bytes 1 and 2, sample 1 from bytes 4 and 5.
        const std::uint8_t* upper_bytes = &source[(i + 1) * width - sizeof(std::int16_t)];
        samples[i] = static_cast<std::int16_t>(load_little_endian<std::uint16_t>(upper_bytes));
    }
}

} // namespace com::zentravox::audio
