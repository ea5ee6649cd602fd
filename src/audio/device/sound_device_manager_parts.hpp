/*
 * Bundles the device table with the collaborators that work on it, so that the manager holds them
 * behind one pointer.
 */
#pragma once

#include "audio/device/custom_devices.hpp"
#include "audio/device/device_notifications.hpp"
#include "audio/device/sound_device_manager.hpp"

namespace com::zentravox::audio {

/// The manager's collaborators, each after those that it uses.
struct Sound_Device_Manager::Parts {
    Parts(Sound_Device_Manager_Base& manager, Capture_Manager& capture_manager, Playback_Manager& playback_manager)
        : opener(table, capture_manager, playback_manager),
          connections(table, opener, capture_manager, playback_manager),
          notifications(manager, table, opener, connections),
          custom_devices(table, opener, connections) {}

    // This order decides the construction, whatever the initializer list says, and destruction
    // runs backwards, so the table outlives all that were given it.
    Device_Table table;
    Device_Opener opener;
    Connection_Devices connections;
    Device_Notifications notifications;
    Custom_Devices custom_devices;
};

} // namespace com::zentravox::audio
