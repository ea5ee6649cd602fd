#include "soundbackends/alsa/device_name.hpp"

#include <zentravox/speakers.h>

#include <algorithm>

namespace com::zentravox::soundbackend::alsa {
namespace {

constexpr std::uint32_t quad = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
constexpr std::uint32_t five_one = quad | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY;

constexpr std::array layouts{
    Surround_Layout{"surround40", 4, quad, {0, 1, 2, 3}},
    Surround_Layout{"surround41", 5, quad | SPEAKER_LOW_FREQUENCY, {0, 1, 3, 4, 2}},
    Surround_Layout{"surround50", 5, quad | SPEAKER_FRONT_CENTER, {0, 1, 3, 4, 2}},
    Surround_Layout{"surround51", 6, five_one, {0, 1, 4, 5, 2, 3}},
    Surround_Layout{"surround71", 8, five_one | SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT, {0, 1, 4, 5, 2, 3, 6, 7}},
};

std::string_view without_plug_prefix(std::string_view id) {
    for (const std::string_view prefix : {"plug:", "plughw:"}) {
        if (id.starts_with(prefix)) return id.substr(prefix.size());
    }
    return id;
}

Device_Name find_layout(const std::string& id) {
    for (const Surround_Layout& layout : layouts) {
        if (without_plug_prefix(id).starts_with(layout.name)) return {id, &layout};
    }
    for (const Surround_Layout& layout : layouts) {
        const std::string suffix = "{" + std::string(layout.name) + "}";
        if (id.ends_with(suffix)) return {id.substr(0, id.size() - suffix.size()), &layout};
    }
    return {id};
}

} // namespace

void Surround_Layout::reorder(std::span<std::int16_t> samples) const {
    for (; samples.size() >= channels; samples = samples.subspan(channels)) {
        std::array<std::int16_t, max_channels> frame{};
        std::ranges::copy(samples.first(channels), frame.begin());
        for (unsigned channel = 0; channel < channels; ++channel) samples[channel] = frame[host_channel[channel]];
    }
}

Device_Name parse_device_id(const std::string& id) {
    Device_Name name = find_layout(id);
    if (id == default_playback_id || id == default_capture_id) name.alsa_name = "default";
    return name;
}

} // namespace com::zentravox::soundbackend::alsa
