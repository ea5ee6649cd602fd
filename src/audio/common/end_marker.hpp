#pragma once

#include <cstdint>
#include <optional>

#include "audio/common/decode_base.hpp"

namespace com::zentravox::audio {

/// Remembers where a transmission ends until playing has passed that point. A talker has one such end at a time.
class EOSTBuffer {
public:
    bool pending() const { return m_end.has_value(); }

    void add(std::uint32_t timestamp) { m_end = timestamp; }

    /// Forgets an end that does not lie within a second from `now`.
    void cleanup(std::uint32_t now) {
        constexpr std::uint32_t one_second = DecodeBase::getTickSpeed();
        if (m_end && *m_end - now > one_second) m_end.reset();
    }

    bool isLastPacketBeforeEndOfTransmission(std::uint32_t timestamp) {
        cleanup(timestamp);
        return m_end == timestamp + DecodeBase::getUnitsPerPacket();
    }

private:
    std::optional<std::uint32_t> m_end;
};

} // namespace com::zentravox::audio
