#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "audio/device/device_table.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

class Capture_Manager;
class Playback_Manager;

/// Owns the backends, and opens, starts, pairs and closes devices at them. It knows nothing of connections.
/// Everything here runs under the device manager's `Lock`.
class Device_Opener {
public:
    using Backends = std::map<std::string, std::unique_ptr<I_Sound_Backend>, std::less<>>;

    Device_Opener(Device_Table& table, Capture_Manager& capture_manager, Playback_Manager& playback_manager)
        : m_table(table), m_capture_manager(capture_manager), m_playback_manager(playback_manager) {}

    void add_backend(std::unique_ptr<I_Sound_Backend> backend);
    I_Sound_Backend* backend_of(std::string_view mode) const;

    /// Closes every device and gives the backends up.
    Backends release_backends();

    /// For a backend's device that is in the table and closed.
    Error internal_open_device(const Device_Ident& device, Direction direction);

    /// For a device just opened. One that does not start stays open.
    Error internal_start_device(const Device_Ident& device, Direction direction);

    /// Stops it first. False, with nothing done, for a device that is not open or is a custom one.
    bool internal_close_device(const Device_Ident& device, Direction direction);

    /// An empty playback ID ends the pairing.
    Error internal_associate_aec_device(const Device_Ident& capture_device, const std::string& playback_device_id);

    /// Builds the path between a device and the playback or capture manager. Nothing if the format is unusable.
    std::optional<Device_Opening> make_opening(const Device_Ident& device, Direction, const ModeInfoInstance&) const;

private:
    /// Counts up, so that a late callback of an old opening is not taken for one of a new opening.
    std::uint32_t get_next_context_id();
    void release_context_id(std::uint32_t id) { m_used_context_ids.erase(id); }

    Error adopt(const Device_Ident& device, Direction direction, std::uint32_t context_id, Device_Format format);

    Device_Table& m_table;
    Capture_Manager& m_capture_manager;
    Playback_Manager& m_playback_manager;
    Backends m_backends;
    std::set<std::uint32_t> m_used_context_ids;
    std::uint32_t m_next_context_id = 1;
};

constexpr Error could_not_open(Direction direction) {
    return direction == MODE_PLAYBACK ? Error::could_not_open_playback_device : Error::could_not_open_capture_device;
}

} // namespace com::zentravox::audio
