/*
 * Puts the Speex, CELT and Opus libraries behind one encoder interface, with create_encoder
 * choosing among them by the codec's family. Each constructor makes the library's encoder first
 * and then sets the quality, which configures the library or fixes the sizes that encoding relies
 * on. Encoding and the reported bit rate then follow from the last quality applied. CELT and Opus
 * report a failed construction through the error argument, which create_encoder turns into a null
 * result.
 */
#include "audio/common/encoders.hpp"

#include <array>
#include <memory>
#include <mutex>

#include "log/log.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::int32_t speex_complexity = 2;

/// Indexed by quality.
constexpr std::array celt_bytes_per_frame{80, 80, 100, 100, 100, 120, 120, 120, 120, 160, 240};

/// What each step of quality adds to the bytes of a second.
constexpr int opus_voice_byte_rate_step = 512;
constexpr int opus_music_byte_rate_step = 900;

/// At the lowest voice quality the library overshoots its bit rate unless the packet is kept this small.
constexpr opus_int32 opus_lowest_voice_packet_size = 11;
constexpr double opus_oversize_factor = 1.2;

} // namespace

EncodeSpeex::EncodeSpeex(std::uint64_t connection_id, CodecType codec, unsigned quality)
    : Encode_Base(codec, {"EncodeSpeex", connection_id}) {
    const SpeexMode* mode = speex_mode(codec);
    if (!mode) m_logger.critical("Tried to initialised SpeexEncoder with invalid Speex Codec: ", codec);
    m_encoder.reset(speex_encoder_init(mode));
    set(SPEEX_SET_VBR, 0);
    // Called here and not in the base constructor, where apply_quality is still pure virtual. It
    // needs the encoder made above.
    setQuality(quality);
    set(SPEEX_SET_COMPLEXITY, speex_complexity);
}

std::optional<std::size_t> EncodeSpeex::encode(std::span<std::int16_t> frame, Byte_Span packet) {
    // Without the reset, the bits of the previous frame would stay in front of this one's.
    speex_bits_reset(m_bits.get());
    speex_encode_int(m_encoder.get(), frame.data(), m_bits.get());
    return speex_bits_write(m_bits.get(), reinterpret_cast<char*>(packet.data()), static_cast<int>(packet.size()));
}

void EncodeSpeex::apply_quality(unsigned quality) {
    set(SPEEX_SET_QUALITY, static_cast<std::int32_t>(quality));
}

std::string EncodeSpeex::name() const {
    return concat("Speex ", sample_rate() / 1000, "kHz Encoder");
}

int EncodeSpeex::bitrate() const {
    std::int32_t bits_per_second = 0;
    speex_encoder_ctl(m_encoder.get(), SPEEX_GET_BITRATE, &bits_per_second);
    return bits_per_second;
}

// Speex takes settings by the address of a 32-bit integer, hence the fixed type and the local
// copy.
void EncodeSpeex::set(int request, std::int32_t value) {
    speex_encoder_ctl(m_encoder.get(), request, &value);
}

EncodeCELT::EncodeCELT(std::uint64_t connection_id, CodecType codec, unsigned quality, Error& error)
    : Encode_Base(codec, {"EncodeCelt", connection_id}) {
    ZVX_ASSERT(codec == CODEC_CELT_MONO, m_logger.name);
    const OpusCustomMode* mode = celt_mode();
    if (mode) m_encoder.reset(opus_custom_encoder_create(mode, channels(), nullptr));
    if (!m_encoder) {
        m_logger.error(mode ? "Failed to initialise encoder" : "Failed to initialise Mode");
        error = creation_failed;
        return;
    }
    // Must precede the first frame: until a quality is applied, the frame size is 0.
    setQuality(quality);
    error = Error::ok;

    // The custom modes have no version number of their own; the library's release stands for it.
    static std::once_flag announced;
    // The flag is shared by all CELT encoders, so the version is logged once per process.
    std::call_once(announced, [&] { m_logger.info("CELT bitstream version: ", opus_get_version_string()); });
}

std::optional<std::size_t> EncodeCELT::encode(std::span<std::int16_t> frame, Byte_Span packet) {
    const int length = opus_custom_encode(m_encoder.get(), frame.data(), frames(), packet.data(), m_bytes_per_frame);
    // The frame size is fixed by the quality, so any other length counts as a failure, as do the
    // library's negative error codes.
    if (length != m_bytes_per_frame) return std::nullopt;
    return length;
}

void EncodeCELT::apply_quality(unsigned quality) {
    // The quality is at most 10 here, because setQuality caps it, and that is the last index of
    // the eleven entries.
    m_bytes_per_frame = celt_bytes_per_frame[quality];
}

std::string EncodeCELT::name() const {
    return "CELT Mono 48kHz";
}

int EncodeCELT::bitrate() const {
    return m_bytes_per_frame * voice_periods_per_second;
}

// The base is constructed before m_encoder, so the initialiser may already ask it for the format
// and the codec.
EncodeOPUS::EncodeOPUS(std::uint64_t connection_id, CodecType codec, unsigned quality, Error& error)
    : Encode_Base(codec, {"EncodeOpus", connection_id}),
      m_encoder(opus_encoder_create(sample_rate(), channels(),
                                    is_voice() ? OPUS_APPLICATION_VOIP : OPUS_APPLICATION_AUDIO, nullptr)) {
    if (!m_encoder) {
        m_logger.error("Failed to initialise opus encoder");
        error = creation_failed;
        return;
    }
    const opus_int32 signal = is_voice() ? OPUS_SIGNAL_VOICE : OPUS_SIGNAL_MUSIC;
    opus_encoder_ctl(m_encoder.get(), OPUS_SET_SIGNAL(signal));
    setQuality(quality);
    error = Error::ok;
}

std::optional<std::size_t> EncodeOPUS::encode(std::span<std::int16_t> frame, Byte_Span packet) {
    // This rate belongs to quality 0 alone. Its 512 bytes a second, spread over 50 frames of 20
    // ms, make 10.24 bytes a frame, which the limit of 11 just holds.
    const bool lowest_voice = is_voice() && m_byte_rate == opus_voice_byte_rate_step;
    const auto limit = lowest_voice ? opus_lowest_voice_packet_size : static_cast<opus_int32>(packet.size());
    const int length = opus_encode(m_encoder.get(), frame.data(), frames(), packet.data(), limit);
    if (length < 0 || length > static_cast<int>(m_byte_rate * opus_oversize_factor)) return std::nullopt;
    return length;
}

// Adding 1 keeps the rate above zero at quality 0. At quality 10, voice gets 11 * 512 = 5632 bytes
// a second and music 11 * 900 = 9900.
void EncodeOPUS::apply_quality(unsigned quality) {
    m_byte_rate = static_cast<int>(quality + 1) * (is_voice() ? opus_voice_byte_rate_step : opus_music_byte_rate_step);
    // The library counts in bits, so 5632 bytes a second are passed as 45056.
    opus_encoder_ctl(m_encoder.get(), OPUS_SET_BITRATE(m_byte_rate * 8));
    // Clears the history of the earlier sound but keeps settings such as the bit rate. setQuality
    // skips an unchanged quality, so repeating one does not break the stream.
    opus_encoder_ctl(m_encoder.get(), OPUS_RESET_STATE);
}

std::string EncodeOPUS::name() const {
    return is_voice() ? "OPUS Voice" : "OPUS Music";
}

int EncodeOPUS::bitrate() const {
    return m_byte_rate;
}

std::unique_ptr<Encode_Base> create_encoder(std::uint64_t connection_id, unsigned codec, unsigned quality,
                                            Error& error) {
    const auto format = codec_format(codec);
    if (!format) {
        error = Error::internal_encoder;
        return nullptr;
    }
    // Cleared first because EncodeSpeex never writes it; an error left over from the caller would
    // otherwise discard a good encoder below.
    error = Error::ok;
    const auto type = static_cast<CodecType>(codec);
    std::unique_ptr<Encode_Base> encoder;
    switch (format->family) {
        case Codec_Family::speex: encoder = std::make_unique<EncodeSpeex>(connection_id, type, quality); break;
        case Codec_Family::celt: encoder = std::make_unique<EncodeCELT>(connection_id, type, quality, error); break;
        case Codec_Family::opus: encoder = std::make_unique<EncodeOPUS>(connection_id, type, quality, error); break;
    }
    // An encoder whose constructor failed holds no library handle, so it is destroyed here and
    // never reaches the caller.
    if (error) return nullptr;
    return encoder;
}

} // namespace com::zentravox::audio
