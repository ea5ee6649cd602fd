#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace com::zentravox::audio {

/// Turns a talker's 16-bit chunk IDs into numbers that go on rising where the IDs wrap, in whatever order they come.
class Chunk_Id_Unwrapper {
public:
    /// The number with these low 16 bits that is nearest to the highest one so far.
    constexpr std::int64_t unwrap(std::uint16_t chunk_id) {
        const std::int64_t highest = m_highest.value_or(chunk_id);
        const std::int64_t number = highest + static_cast<std::int16_t>(chunk_id - highest);
        m_highest = std::max(highest, number);
        return number;
    }

private:
    std::optional<std::int64_t> m_highest;
};

} // namespace com::zentravox::audio
