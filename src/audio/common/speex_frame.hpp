#pragma once

#include "audio/common/codecs.hpp"

namespace com::zentravox::audio {

/// Whether a frame starts with its narrowband layer, and names a mode that exists in every layer that the decoder of
/// `codec` will read. The bits are left at their start.
///
/// libspeex answers any other mode with a line on the process's standard error, and cannot be told not to.
bool has_valid_speex_modes(SpeexBits* frame, CodecType codec);

} // namespace com::zentravox::audio
