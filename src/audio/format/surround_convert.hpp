#pragma once

#include <cstdint>
#include <vector>

#include "audio/format/generic_channel_converter.hpp"

namespace com::zentravox::audio {

/// Converts between two layouts that are neither mono nor stereo. Speakers that the target lacks are folded into their
/// neighbours, and the matrix that results is compiled into a flat program of one multiply-add a term.
class ChannelConverter_SurroundConvert final : public GenericChannelConverter {
public:
    ChannelConverter_SurroundConvert(std::uint32_t source, std::uint32_t target, ExpandMode mode);

    /// A code of 0 or more adds that source channel, times the coefficient, to the current output channel. A negative
    /// one ends the output channel and moves on by that many.
    struct MixStep {
        std::int8_t code;
        float coefficient;
    };

private:
    void convert_frames(const std::int16_t* input, std::int16_t* output, std::size_t frames) const override;

    std::vector<MixStep> m_program;
};

} // namespace com::zentravox::audio
