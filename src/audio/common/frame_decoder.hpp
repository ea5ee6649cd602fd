#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "audio/common/codec_format.hpp"
#include "base/bytes.hpp"

namespace com::zentravox::audio {

inline constexpr const char* decode_log_channel = "Decode";

/// The state of one codec's decoder. Each call fills exactly one period.
class Frame_Decoder {
public:
    /// Null, after a log record, if the codec library refuses.
    /// @param enhance  Use Speex's perceptual enhancement.
    static std::unique_ptr<Frame_Decoder> create(const Codec_Format& format, bool enhance);

    virtual ~Frame_Decoder() = default;

    /// False if the frame is damaged or does not hold one period; the period is then undefined.
    virtual bool decode(Byte_View frame, std::span<std::int16_t> period) = 0;

    /// Invents the period of a lost frame.
    virtual void conceal(std::span<std::int16_t> period) = 0;
};

} // namespace com::zentravox::audio
