#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "audio/playback/mix/sound_block.hpp"

namespace com::zentravox::audio {

/// A position as the listener sees it: x to the right, y up, z to the front.
ZVX_VECTOR transformGlobalToListenerCoords(const ZVX_VECTOR& global, const SoundRender3DInfo& listener);

/// The built-in attenuation: 1 dB for each unit of scaled distance, and silence beyond 20 of them.
float distance_gain(float distance, float distance_factor);

/// Spreads a mono source over the speakers. It remembers each speaker's gain and slides to the next within one
/// period, so that a moving source does not click.
class Generic_3D_State {
public:
    /// In the world's coordinates. The origin stands for no position, and a source that leaves it fades in.
    void setPosition(const ZVX_VECTOR& position);
    ZVX_VECTOR position() const { return m_position; }

    /// Writes every channel of `out`.
    /// @param local  The source in the listener's coordinates.
    /// @param gain   What is left of the source at its distance.
    void fillBuffer(std::span<const std::int16_t> mono, Sound_Block& out, const ZVX_VECTOR& local, float gain);

    /// Makes the next period fade in.
    void reset() { m_speakers = 0; }

private:
    ZVX_VECTOR m_position{};
    std::array<float, max_channels> m_previous_gains{};
    int m_speakers = 0;
};

} // namespace com::zentravox::audio
