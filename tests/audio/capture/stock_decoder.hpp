/*
 * Turns a codec's frames back into 16-bit sound through one decoder whose state carries over from
 * frame to frame, so frames must come in the order they were encoded. A failed decode fails the
 * running test, but later frames keep their place.
 */
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "audio/common/codec_format.hpp"
#include "audio/common/codecs.hpp"
#include "base/bytes.hpp"
#include "support/audio_signal.hpp"

namespace com::zentravox::audio {

/// Decodes frames with the codec libraries alone, as any other program would.
inline test::Samples decode_with_stock_library(CodecType codec, const std::vector<Bytes>& frames) {
    const Codec_Format format = codec_formats[codec];
    // The CELT decoder keeps using this mode, so the mode is declared first and destroyed after
    // it.
    const C_Handle<OpusCustomMode, opus_custom_mode_destroy> mode(opus_custom_mode_create(48000, 960, nullptr));
    const Celt_Decoder_Handle celt(opus_custom_decoder_create(mode.get(), 1, nullptr));
    const Opus_Decoder_Handle opus(opus_decoder_create(48000, format.channels, nullptr));
    // A Speex decoder is made for every codec, so the id is capped: anything above
    // SPEEX_MODEID_UWB, which is 2, still gets a valid mode.
    const Speex_Decoder_Handle speex(speex_decoder_init(speex_lib_get_mode(std::min<int>(codec, SPEEX_MODEID_UWB))));
    Speex_Bits bits;

    test::Samples sound(frames.size() * format.samples());
    std::int16_t* out = sound.data();
    for (const Bytes& frame : frames) {
        const auto size = static_cast<int>(frame.size());
        EXPECT_GT(size, 0);
        if (format.family == Codec_Family::speex) {
            speex_bits_read_from(bits.get(), reinterpret_cast<const char*>(frame.data()), size);
            EXPECT_EQ(speex_decode_int(speex.get(), bits.get(), out), 0);
        } else if (format.family == Codec_Family::celt) {
            EXPECT_EQ(opus_custom_decode(celt.get(), frame.data(), size, out, 960), 960);
        } else {
            EXPECT_EQ(opus_decode(opus.get(), frame.data(), size, out, 960, 0), 960);
        }
        out += format.samples();
    }
    return sound;
}

} // namespace com::zentravox::audio
