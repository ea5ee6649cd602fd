#pragma once

#include <cstdint>
#include <span>

#include "audio/common/codec_format.hpp"

// The raised-cosine fades that keep the edges of a talk burst from clicking. Each takes one whole period.

namespace com::zentravox::audio {

void crossFadeBegin(std::span<std::int16_t> period, const Codec_Format& format);
void crossFadeEnd(std::span<std::int16_t> period, const Codec_Format& format);

} // namespace com::zentravox::audio
