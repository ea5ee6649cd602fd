#pragma once

#include <cstdint>
#include <string_view>

#include "audio/device/connection_devices.hpp"

namespace com::zentravox::audio {

/// The devices that no backend serves: the host pushes what they capture and pulls what they play.
/// Everything here runs under the device manager's `Lock`.
class Custom_Devices {
public:
    /// Of 16-bit samples. A rate of 0 leaves the direction out.
    struct Format {
        int rate;
        std::uint32_t channel_mask;
    };

    Custom_Devices(Device_Table& table, Device_Opener& opener, const Connection_Devices& connections)
        : m_table(table), m_opener(opener), m_connections(connections) {}

    Error add(const Audio_Device_Info& identity, Format capture, Format playback);
    Error remove(std::string_view device_id);

    Error push_capture(std::string_view device_id, const std::int16_t* samples, int frames) const;
    Error pull_playback(std::string_view device_id, std::int16_t* buffer, int frames) const;

private:
    Device_Table& m_table;
    Device_Opener& m_opener;
    const Connection_Devices& m_connections;
};

} // namespace com::zentravox::audio
