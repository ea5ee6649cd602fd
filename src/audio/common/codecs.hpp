#pragma once

#include <opus/opus.h>
#include <opus/opus_custom.h>
#include <speex/speex.h>

#include "audio/common/codec_format.hpp"
#include "base/c_handle.hpp"

// The codec libraries, as the encoders and the decoders share them.

namespace com::zentravox::audio {

using Opus_Encoder_Handle = C_Handle<OpusEncoder, opus_encoder_destroy>;
using Opus_Decoder_Handle = C_Handle<OpusDecoder, opus_decoder_destroy>;
using Celt_Encoder_Handle = C_Handle<OpusCustomEncoder, opus_custom_encoder_destroy>;
using Celt_Decoder_Handle = C_Handle<OpusCustomDecoder, opus_custom_decoder_destroy>;
using Speex_Encoder_Handle = C_Handle<void, speex_encoder_destroy>;
using Speex_Decoder_Handle = C_Handle<void, speex_decoder_destroy>;

/// The bit buffer through which Speex reads and writes its frames.
class Speex_Bits {
public:
    Speex_Bits() { speex_bits_init(&m_bits); }
    Speex_Bits(const Speex_Bits&) = delete;
    Speex_Bits& operator=(const Speex_Bits&) = delete;
    ~Speex_Bits() { speex_bits_destroy(&m_bits); }

    SpeexBits* get() { return &m_bits; }

private:
    SpeexBits m_bits;
};

/// The mode of one of the three Speex codecs; null for any other codec.
const SpeexMode* speex_mode(CodecType codec);

/// The mode of CODEC_CELT_MONO, which is the CELT layer of libopus; null if the library refuses it.
const OpusCustomMode* celt_mode();

} // namespace com::zentravox::audio
