#include "audio/playback/mix/generic_3d_state.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/format/samples.hpp"
#include "audio/playback/mix/vector_math.hpp"

namespace com::zentravox::audio {
namespace {

using Speaker_Gains = std::array<float, max_channels>;

constexpr float pi = std::numbers::pi_v<float>;

constexpr double full_level_distance = 0.09;
constexpr double audible_distance = 20.09;
constexpr float gain_at_full_level_distance = 0.98969185F;
constexpr float min_audible_gain = 0.01F;

/// Turns the point (a, b) from a's axis towards b's. The result is 0, or half a turn if the axes now point backwards.
float rotate(float& a, float& b, float angle) {
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    const float turned_a = a * cosine - b * sine;
    b = a * sine + b * cosine;
    a = turned_a;
    return cosine < 0 ? pi : 0;
}

/// The angle of (x, y) less `reference`; 0 if there is no such direction.
float angle_from(float reference, float y, float x) {
    const float size = std::sqrt(x * x + y * y);
    return size == 0 ? 0 : std::atan2(y / size, x / size) - reference;
}

float vectorAngle(const ZVX_VECTOR& a, const ZVX_VECTOR& b) {
    // Rounding can take the product of two unit vectors beyond 1.
    return std::acos(std::clamp(dot(a, b), -1.0F, 1.0F));
}

float speaker_weight(const SpeakerChannelInfo& layout, int channel, const ZVX_VECTOR& source) {
    if (layout.m_Channels[channel] == SPEAKER_LOW_FREQUENCY) return 0;
    if (is_origin(source)) return 1;
    const auto [x, y, z] = layout.m_Directions[channel];
    const ZVX_VECTOR speaker = normalised({x, y, z});
    if (is_origin(speaker)) return 0;
    return std::pow(std::max((pi - vectorAngle(source, speaker)) / pi, 0.0F), layout.m_PanExponent);
}

/// The gains add up to twice `gain`: what a stereo pair has when each speaker plays at `gain`.
Speaker_Gains speaker_gains(const SpeakerChannelInfo& layout, const ZVX_VECTOR& local, float gain) {
    const ZVX_VECTOR source = normalised(local);
    Speaker_Gains gains{};
    float sum = 0;
    for (int channel = 0; channel < layout.channels(); ++channel) {
        sum += gains[channel] = speaker_weight(layout, channel, source);
    }
    for (float& weight : gains) {
        weight = weight / (sum * 0.5F) * gain;
        // The host chooses positions and gains, and a layout may have no speaker that takes the sound.
        if (!std::isfinite(weight)) weight = 0;
    }
    return gains;
}

} // namespace

ZVX_VECTOR transformGlobalToListenerCoords(const ZVX_VECTOR& global, const SoundRender3DInfo& listener) {
    const ZVX_VECTOR& origin = listener.m_Position;
    const ZVX_VECTOR& forward = listener.m_Forward;
    ZVX_VECTOR local{global.x - origin.x, global.y - origin.y, global.z - origin.z};

    const float yaw = angle_from(pi / 2, forward.z, forward.x);
    const float pitch = angle_from(rotate(local.z, local.x, yaw), forward.y, forward.z);
    const float roll = angle_from(rotate(local.y, local.z, pitch), listener.m_Up.x, listener.m_Up.y);
    rotate(local.y, local.x, roll);
    return local;
}

float distance_gain(float distance, float distance_factor) {
    const double scaled = distance * distance_factor;
    if (distance == 0 || scaled <= full_level_distance) return 1;
    if (scaled > audible_distance || std::isnan(scaled)) return 0;
    const float gain = std::sqrt(std::pow(10.0F, distance * -0.1F * distance_factor));
    return std::max(gain / gain_at_full_level_distance, min_audible_gain);
}

void Generic_3D_State::setPosition(const ZVX_VECTOR& position) {
    if (is_origin(m_position)) reset();
    m_position = position;
}

void Generic_3D_State::fillBuffer(std::span<const std::int16_t> mono, Sound_Block& out, const ZVX_VECTOR& local,
                                  float gain) {
    const int channels = out.channels();
    const Speaker_Gains gains = speaker_gains(out.layout, local, gain);
    if (m_speakers != channels) m_previous_gains.fill(0);

    for (int channel = 0; channel < channels; ++channel) {
        float factor = m_previous_gains[channel];
        const float step = (gains[channel] - factor) / static_cast<float>(mono.size());
        for (std::size_t frame = 0; frame < mono.size(); ++frame, factor += step) {
            out.samples[frame * channels + channel] = saturate_sample(factor * mono[frame] + 0.5F);
        }
    }
    m_previous_gains = gains;
    m_speakers = channels;
    out.fill_mask = full_fill_mask(channels);
}

} // namespace com::zentravox::audio
