#pragma once

#include <vector>

#include "audio/backend/sound_device_manager_base.hpp"
#include "audio/device/connection_devices.hpp"

namespace com::zentravox::audio {

/// Follows the backends' devices as they come, go and change. Connections keep their registrations throughout, and are
/// switched off while their device is away. Everything here runs under the device manager's `Lock`.
class Device_Notifications {
public:
    /// The directions in which the host must be told that the mode's devices changed.
    using Changed_Lists = std::vector<Direction>;

    Device_Notifications(Sound_Device_Manager_Base& manager, Device_Table& table, Device_Opener& opener,
                         Connection_Devices& connections)
        : m_manager(manager), m_table(table), m_opener(opener), m_connections(connections) {}

    /// Ignores a backend that is not registered: its devices are yet to be listed, or it is being unloaded.
    Changed_Lists handle(const Device_Ident& device, int notify_type, int value);

private:
    enum class Reopen { if_open, if_open_or_wanted };

    Changed_Lists handle_default_notice(const Device_Ident& device, int device_type);
    Changed_Lists handle_default_device_changed(const Device_Ident& device, Direction direction);
    Changed_Lists handle_device_added(const Device_Ident& device);
    Changed_Lists handle_device_removed(const Device_Ident& device);
    void try_reopen_device(const Device_Ident& device, Reopen condition);
    void reopen(const Device_Ident& device, Direction direction);

    void move_to_new_default(const Device_Ident& device, const Device_Ident& old_default, Direction direction);
    bool open_patiently(const Device_Ident& device, Direction direction);
    bool start_or_close(const Device_Ident& device, Direction direction);
    bool close_and_wait(const Device_Ident& device, Direction direction);

    Sound_Device_Manager_Base& m_manager;
    Device_Table& m_table;
    Device_Opener& m_opener;
    Connection_Devices& m_connections;
};

} // namespace com::zentravox::audio
