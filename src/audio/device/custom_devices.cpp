#include "audio/device/custom_devices.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "audio/device/capture_state.hpp"
#include "audio/device/playback_state.hpp"
#include "audio/format/samples.hpp"

namespace com::zentravox::audio {
namespace {

Error check_frequency(int rate) {
    constexpr std::array accepted{0, 8000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
    return std::ranges::find(accepted, rate) != accepted.end() ? Error::ok : Error::unsupported_frequency;
}

} // namespace

Error Custom_Devices::add(const Audio_Device_Info& identity, Format capture, Format playback) {
    if (identity.id.empty() || identity.name.empty()) return Error::invalid_parameter;
    if (auto error = check_frequency(capture.rate)) return error;
    if (auto error = check_frequency(playback.rate)) return error;
    const Device_Ident ident{std::string(custom_mode), identity.id};
    if (m_table.find(ident)) return Error::device_already_registered;

    // No backend calls back for such a device, so no context ID has to tell its openings apart.
    SoundDeviceManagerInfo device{.m_identity = identity};
    for (const auto& [direction, format] : {std::pair{MODE_CAPTURE, capture}, std::pair{MODE_PLAYBACK, playback}}) {
        if (format.rate == 0) continue;
        auto& side = device.m_info[direction];
        side.m_supported = true;
        side.m_opening =
            m_opener.make_opening(ident, direction, {0, format.rate, format.channel_mask, internal_bit_depth});
        if (!side.m_opening) return could_not_open(direction);
    }
    m_table.add_custom_device(std::move(device));
    return Error::ok;
}

Error Custom_Devices::remove(std::string_view device_id) {
    const Device_Ident device{std::string(custom_mode), std::string(device_id)};
    if (!m_table.find(device)) return Error::device_not_registered_known;
    for (const Direction direction : both_directions) {
        if (m_connections.manager_of(direction).device_registered(device)) return Error::device_still_in_use;
    }
    m_table.remove_device_from_mode(device);
    return Error::ok;
}

Error Custom_Devices::push_capture(std::string_view device_id, const std::int16_t* samples, int frames) const {
    if (!samples || frames < 0) return Error::invalid_parameter;
    if (!m_table.find(custom_mode, device_id)) return Error::device_not_registered_known;
    const auto opening = m_table.opening(custom_mode, device_id, MODE_CAPTURE);
    if (!opening) return Error::invalid_capture_device;
    // The record's buffer is not const, but is only read.
    const zvxsoundbackend_captureParams block{opening->m_instance.m_context_id, const_cast<std::int16_t*>(samples),
                                              frames};
    return opening->m_capture_state->processSound(block, nullptr, nullptr);
}

Error Custom_Devices::pull_playback(std::string_view device_id, std::int16_t* buffer, int frames) const {
    if (!buffer || frames < 0) return Error::invalid_parameter;
    if (!m_table.find(custom_mode, device_id)) return Error::device_not_registered_known;
    const auto opening = m_table.opening(custom_mode, device_id, MODE_PLAYBACK);
    if (!opening) return Error::invalid_playback_device;
    const ModeInfoInstance& instance = opening->m_instance;
    const Error result = opening->m_playback_state->acquirePlaybackData({instance.m_context_id, 0, buffer, frames});
    if (result == Error::there_is_no_sound_data_for_this_period) fillChannels(buffer, frames, instance.channels(), 0);
    return result;
}

} // namespace com::zentravox::audio
