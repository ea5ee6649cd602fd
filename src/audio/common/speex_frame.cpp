#include "audio/common/speex_frame.hpp"

#include "base/scope_exit.hpp"

namespace com::zentravox::audio {
namespace {

// A layer starts with a flag, which is set in all but the narrowband one, and then names its mode.
constexpr int flag_bits = 1;
constexpr int narrowband_mode_bits = 4;
constexpr int upper_mode_bits = 3;

/// Passes over the layer that this codec adds to the one below it. False if the layer's mode does not exist.
bool skip_layer(SpeexBits* frame, CodecType codec, int mode_bits) {
    speex_bits_advance(frame, flag_bits);
    int mode_then_size = static_cast<int>(speex_bits_unpack_unsigned(frame, mode_bits));
    speex_mode_query(speex_mode(codec), SPEEX_SUBMODE_BITS_PER_FRAME, &mode_then_size);
    if (mode_then_size < 0) return false;
    speex_bits_advance(frame, mode_then_size - flag_bits - mode_bits);
    return true;
}

bool upper_layer_follows(SpeexBits* frame) {
    return speex_bits_remaining(frame) > 0 && speex_bits_peek(frame) != 0;
}

} // namespace

bool has_valid_speex_modes(SpeexBits* frame, CodecType codec) {
    const Scope_Exit rewind([frame] { speex_bits_rewind(frame); });
    if (upper_layer_follows(frame) || !skip_layer(frame, CODEC_SPEEX_NARROWBAND, narrowband_mode_bits)) return false;
    for (const CodecType layer : {CODEC_SPEEX_WIDEBAND, CODEC_SPEEX_ULTRAWIDEBAND}) {
        if (layer > codec || !upper_layer_follows(frame)) break;
        if (!skip_layer(frame, layer, upper_mode_bits)) return false;
    }
    return true;
}

} // namespace com::zentravox::audio
