#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "audio/common/codecs.hpp"
#include "audio/common/encode_base.hpp"

namespace com::zentravox::audio {

/// The three Speex codecs, at a constant bit rate.
class EncodeSpeex final : public Encode_Base {
public:
    EncodeSpeex(std::uint64_t connection_id, CodecType codec, unsigned quality);

private:
    std::optional<std::size_t> encode(std::span<std::int16_t> frame, Byte_Span packet) override;
    void apply_quality(unsigned quality) override;
    std::string name() const override;
    int bitrate() const override;
    void set(int request, std::int32_t value);

    Speex_Bits m_bits;
    Speex_Encoder_Handle m_encoder;
};

/// CELT, in frames of a size that the quality fixes. After an error the object must not be used.
class EncodeCELT final : public Encode_Base {
public:
    EncodeCELT(std::uint64_t connection_id, CodecType codec, unsigned quality, Error& error);

private:
    std::optional<std::size_t> encode(std::span<std::int16_t> frame, Byte_Span packet) override;
    void apply_quality(unsigned quality) override;
    std::string name() const override;
    int bitrate() const override;

    Celt_Encoder_Handle m_encoder;
    int m_bytes_per_frame = 0;
};

/// Opus, mono for voice or stereo for music. After an error the object must not be used.
class EncodeOPUS final : public Encode_Base {
public:
    EncodeOPUS(std::uint64_t connection_id, CodecType codec, unsigned quality, Error& error);

private:
    std::optional<std::size_t> encode(std::span<std::int16_t> frame, Byte_Span packet) override;
    void apply_quality(unsigned quality) override;
    std::string name() const override;
    int bitrate() const override;
    bool is_voice() const { return codec() == CODEC_OPUS_VOICE; }

    Opus_Encoder_Handle m_encoder;
    int m_byte_rate = 0;
};

} // namespace com::zentravox::audio
