/*
 * Turns encoded voice frames into 16-bit samples through libspeex, the custom CELT API or libopus,
 * behind one interface. Frame_Decoder::create() picks the family, whose helper opens the library's
 * state first and returns null if that fails, so no decoder object is made without a state.
 * Successive frames build on that state, so an object must serve a single stream in playing order.
 * For a lost frame, conceal() has the library extrapolate from the same state; CELT and Opus fall
 * back to silence if even that fails.
 */
#include "audio/common/frame_decoder.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "audio/common/codecs.hpp"
#include "audio/common/speex_frame.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

void report(LogLevel level, std::string_view message) {
    Log::logging(message, level, decode_log_channel, 0);
}

void pad_silence(std::span<std::int16_t> period, std::string_view reason) {
    report(LogLevel_WARNING, reason);
    std::ranges::fill(period, 0);
}

class Speex_Frame_Decoder final : public Frame_Decoder {
public:
    Speex_Frame_Decoder(Speex_Decoder_Handle state, CodecType codec) : m_state(std::move(state)), m_codec(codec) {}

    bool decode(Byte_View frame, std::span<std::int16_t> period) override {
        speex_bits_read_from(m_bits.get(), text_of(frame).data(), static_cast<int>(frame.size()));
        // The order matters: a frame with an invalid mode never reaches speex_decode_int, and so
        // leaves the decoder's state untouched.
        return has_valid_speex_modes(m_bits.get(), m_codec) &&
               speex_decode_int(m_state.get(), m_bits.get(), period.data()) == 0;
    }

    // A null bit reader is how libspeex is asked to extrapolate a lost frame.
    void conceal(std::span<std::int16_t> period) override { speex_decode_int(m_state.get(), nullptr, period.data()); }

private:
    Speex_Decoder_Handle m_state;
    CodecType m_codec;
    Speex_Bits m_bits;
};

class Celt_Frame_Decoder final : public Frame_Decoder {
public:
    explicit Celt_Frame_Decoder(Celt_Decoder_Handle state) : m_state(std::move(state)) {}

    bool decode(Byte_View frame, std::span<std::int16_t> period) override {
        if (run(frame, period)) return true;
        report(LogLevel_WARNING, "Could not decode CELT sound data, dropping.");
        return false;
    }

    void conceal(std::span<std::int16_t> period) override {
        if (!run({}, period)) pad_silence(period, "Could not interpolate CELT sound data, padding silence.");
    }

private:
    // Serves both paths, because the library conceals when it is given no data. Any result but the
    // full period counts as failure, be it a negative error code or a shorter frame.
    bool run(Byte_View frame, std::span<std::int16_t> period) {
        const int frames = static_cast<int>(period.size());
        const int size = static_cast<int>(frame.size());
        return opus_custom_decode(m_state.get(), frame.data(), size, period.data(), frames) == frames;
    }

    Celt_Decoder_Handle m_state;
};

class Opus_Frame_Decoder final : public Frame_Decoder {
public:
    Opus_Frame_Decoder(Opus_Decoder_Handle state, int frames) : m_state(std::move(state)), m_frames(frames) {}

    bool decode(Byte_View frame, std::span<std::int16_t> period) override {
        constexpr int no_error_correction = 0;
        const int size = static_cast<int>(frame.size());
        return opus_decode(m_state.get(), frame.data(), size, period.data(), m_frames, no_error_correction) == m_frames;
    }

    void conceal(std::span<std::int16_t> period) override {
        if (!decode({}, period)) pad_silence(period, "Could not decode OPUS sound data, padding silence.");
    }

private:
    Opus_Decoder_Handle m_state;
    // Samples per channel, which is how opus_decode counts both its limit and its result. The size
    // of a stereo period would be twice that.
    int m_frames;
};

std::unique_ptr<Frame_Decoder> create_speex(const Codec_Format& format, bool enhance) {
    // The three Speex codecs lead the table, and differ in their rates.
    const auto row = std::ranges::find(codec_formats, format.sample_rate, &Codec_Format::sample_rate);
    // The search stops at the first row with this rate, so a Speex row wins over later codecs that
    // share it, and its index serves as the CodecType.
    const auto codec = static_cast<CodecType>(row - codec_formats.begin());
    Speex_Decoder_Handle state{speex_decoder_init(speex_mode(codec))};
    if (!state) {
        report(LogLevel_ERROR, "Failed to initialise speex decoder (are you out of memory?)");
        return nullptr;
    }
    // The control call reads a 32-bit integer through a pointer, so the bool is widened first.
    spx_int32_t enhancement = enhance;
    speex_decoder_ctl(state.get(), SPEEX_SET_ENH, &enhancement);
    spx_int32_t frames = 0;
    speex_decoder_ctl(state.get(), SPEEX_GET_FRAME_SIZE, &frames);
    // speex_decode_int is told no buffer size and writes a whole frame of its own, so a larger
    // frame would overrun the period.
    ZVX_ASSERT(frames == format.frames(), decode_log_channel);
    return std::make_unique<Speex_Frame_Decoder>(std::move(state), codec);
}

std::unique_ptr<Frame_Decoder> create_celt(const Codec_Format& format) {
    const OpusCustomMode* mode = celt_mode();
    // Without a mode no decoder is created, so both failures end in the one null check below.
    Celt_Decoder_Handle state{mode ? opus_custom_decoder_create(mode, format.channels, nullptr) : nullptr};
    if (!state) {
        report(LogLevel_ERROR, "Failed to initialise Mode");
        report(LogLevel_WARNING, "CELT codec was not initalised correctly");
        return nullptr;
    }
    return std::make_unique<Celt_Frame_Decoder>(std::move(state));
}

std::unique_ptr<Frame_Decoder> create_opus(const Codec_Format& format) {
    Opus_Decoder_Handle state{opus_decoder_create(format.sample_rate, format.channels, nullptr)};
    if (!state) {
        report(LogLevel_ERROR, "Failed to initialise OPUS decoder");
        return nullptr;
    }
    return std::make_unique<Opus_Frame_Decoder>(std::move(state), format.frames());
}

} // namespace

std::unique_ptr<Frame_Decoder> Frame_Decoder::create(const Codec_Format& format, bool enhance) {
    switch (format.family) {
        case Codec_Family::speex: return create_speex(format, enhance);
        case Codec_Family::celt: return create_celt(format);
        case Codec_Family::opus: return create_opus(format);
    }
    return nullptr;
}

} // namespace com::zentravox::audio
