#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "audio/common/device_manager_interface.hpp"
#include "audio/device/sound_device_manager_info.hpp"

namespace com::zentravox::audio {

/// The mode of the devices that the host serves itself.
inline constexpr std::string_view custom_mode = "custom";

/// The modes with their priorities and their devices.
///
/// Any thread may ask for copies. Changes, and `find`, are for the holder of the device manager's `Lock`. The table's
/// own lock is therefore held only for moments and never around a call, so a device's thread does not wait for it while
/// another device opens.
class Device_Table {
public:
    enum class Listing { ordinary, as_default, hidden, as_hidden_default };

    /// By falling priority number. Of modes with one priority, only the first by name is listed.
    std::vector<std::string> getModeList() const;
    /// The mode with the smallest priority number, and then the first by name.
    std::string getDefaultMode() const;

    /// Here the empty mode is the default one.
    std::vector<Audio_Device_Info> getDeviceList(Direction direction, std::string_view mode) const;
    Audio_Device_Info getDefaultDevice(Direction direction, std::string_view mode) const;

    /// Replaces empty IDs by the defaults, as far as there are any.
    Device_Ident get_real(Direction direction, const Device_Ident& device) const;

    /// A mode counts from its first device on.
    bool has_mode(std::string_view mode) const;
    bool has_modes() const;

    std::optional<Device_Opening> opening(std::string_view mode, std::string_view device_id, Direction) const;
    std::optional<Device_Opening> opening(const Device_Ident& device, Direction direction) const {
        return opening(device.mode, device.device_id, direction);
    }

    std::vector<Device_Ident> all_devices() const;
    const SoundDeviceManagerInfo* find(std::string_view mode, std::string_view device_id) const;
    const SoundDeviceManagerInfo* find(const Device_Ident& device) const { return find(device.mode, device.device_id); }

    /// Makes the mode a candidate for the default of both directions.
    void add_default_mode(std::int32_t priority, std::string_view mode);

    /// False if the device has this direction already. It keeps the name and the hiding that it first came with.
    bool add_device_to_mode(std::string_view mode, const Audio_Device_Info& device, Direction, Listing);

    /// The custom mode exists, and is the default mode, exactly while it has a device.
    void add_custom_device(SoundDeviceManagerInfo device);
    void remove_device_from_mode(const Device_Ident& device);

    /// These three ignore an unknown device.
    void setDefault(const Device_Ident& device, Direction direction, bool is_default);
    void set_opening(const Device_Ident& device, Direction direction, std::optional<Device_Opening> opening);
    void setEchoState(const Device_Ident& capture_device, std::shared_ptr<const Echo_State> state);

private:
    template <class Value>
    using By_ID = std::map<std::string, Value, std::less<>>;
    using Devices = By_ID<SoundDeviceManagerInfo>;

    /// With either lock held.
    std::string_view default_mode() const;
    const Devices& devices_of(std::string_view mode_or_empty) const;

    template <class Change>
    void change(const Device_Ident& device, Direction direction, const Change& apply);

    mutable std::shared_mutex m_lock;
    By_ID<Devices> m_sound_device_modes;
    By_ID<std::int32_t> m_default_modes; ///< Every mode has one priority for both directions.
};

} // namespace com::zentravox::audio
