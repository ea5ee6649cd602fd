/*
 * Looks up the shared modes of the codec libraries, for Speex by a switch, for CELT by building
 * one on first use.
 */
#include "audio/common/codecs.hpp"

namespace com::zentravox::audio {

const SpeexMode* speex_mode(CodecType codec) {
    switch (codec) {
        case CODEC_SPEEX_NARROWBAND: return speex_lib_get_mode(SPEEX_MODEID_NB);
        case CODEC_SPEEX_WIDEBAND: return speex_lib_get_mode(SPEEX_MODEID_WB);
        case CODEC_SPEEX_ULTRAWIDEBAND: return speex_lib_get_mode(SPEEX_MODEID_UWB);
        default: return nullptr;
    }
}

const OpusCustomMode* celt_mode() {
    constexpr Codec_Format format = *codec_format(CODEC_CELT_MONO);
    // Created once, with frames of 48000 / 50 = 960 samples, and shared by later callers; a null
    // result is kept too, so a refusal is not retried.
    static const C_Handle<OpusCustomMode, opus_custom_mode_destroy> mode{
        opus_custom_mode_create(format.sample_rate, format.frames(), nullptr)};
    return mode.get();
}

} // namespace com::zentravox::audio
