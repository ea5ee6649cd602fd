#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace com::zentravox::soundbackend::alsa {

/// These two stand for ALSA's "default" device, whichever that is at the time.
inline constexpr std::string_view default_playback_id = "zvx.alsa.dummy.playbackdefault";
inline constexpr std::string_view default_capture_id = "zvx.alsa.dummy.capturedefault";

/// One of ALSA's speaker arrangements. It puts the rear speakers before the centre and the low-frequency one.
struct Surround_Layout {
    static constexpr std::size_t max_channels = 8;

    std::string_view name;
    unsigned channels;
    std::uint32_t channel_mask;
    std::array<std::uint8_t, max_channels> host_channel; ///< For each of ALSA's channels.

    /// Puts interleaved frames from the host's order into ALSA's.
    void reorder(std::span<std::int16_t> samples) const;
};

/// What a device ID asks of ALSA.
struct Device_Name {
    std::string alsa_name;
    const Surround_Layout* surround = nullptr;

    unsigned wanted_channels() const { return surround ? surround->channels : 2; }
};

/// An ID is an ALSA device string. It asks for surround sound by naming such a device ("plug:surround51") or by a
/// suffix ("default{surround51}").
Device_Name parse_device_id(const std::string& id);

} // namespace com::zentravox::soundbackend::alsa
