/*
 * Puts a lock and the common checks around the calls that each codec implements, so that settings
 * cannot change in the middle of a frame.
 */
#include "audio/common/encode_base.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox::audio {

Encode_Base::Encode_Base(CodecType codec, Log_Channel logger)
    : m_logger(logger), m_codec(codec), m_format(codec_formats.at(codec)) {}

Byte_View Encode_Base::encodeSoundStream(std::span<std::int16_t> frame) {
    std::optional<std::size_t> length;
    // The codecs get a bare pointer to the samples, so a shorter frame would make them read past
    // its end.
    if (std::cmp_equal(frame.size(), m_format.samples())) {
        const std::lock_guard lock(m_mutex);
        length = encode(frame, m_packet);
    }
    if (length) return Byte_View(m_packet).first(*length);
    m_logger.error("Failed to encode");
    return {};
}

void Encode_Base::setQuality(unsigned quality) {
    const std::lock_guard lock(m_mutex);
    // A first request of 255 equals the unset mark, yet must still reach the codec, as 10.
    if (quality == m_quality && quality != quality_not_set) return;
    m_quality = std::min(quality, highest_quality);
    apply_quality(m_quality);
}

Error Encode_Base::getConfigValue(std::string_view key, std::string& value) const {
    const std::lock_guard lock(m_mutex);
    if (key == "name") {
        value = name();
    } else if (key == "bitrate") {
        value = std::to_string(bitrate());
    } else if (key == "quality") {
        value = std::to_string(m_quality);
    } else {
        return Error::internal_encoder;
    }
    return Error::ok;
}

} // namespace com::zentravox::audio
