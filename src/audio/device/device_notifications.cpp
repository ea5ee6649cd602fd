#include "audio/device/device_notifications.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/backend/logging.hpp"
#include "audio/backend/sound_backend_interface.hpp"

namespace com::zentravox::audio {
namespace {

constexpr int busy_attempts = 40;
constexpr std::chrono::milliseconds busy_pause{5};

} // namespace

Device_Notifications::Changed_Lists Device_Notifications::handle(const Device_Ident& device, int notify_type,
                                                                 int value) {
    if (!m_opener.backend_of(device.mode)) return {};
    if (notify_type == NOTIFY_DEFAULTDEVICECHANGED) return handle_default_notice(device, value);
    if (notify_type != NOTIFY_DEVICESTATECHANGED) return {};
    switch (value) {
        case DEVICESTATE_AVAILABLE:
            device_log.info(device.mode, " - Device added: ", device.device_id);
            return handle_device_added(device);
        case DEVICESTATE_UNPLUGGED:
        case DEVICESTATE_UNAVAILABLE:
            device_log.info(device.mode, " - Device removed", device.device_id);
            return handle_device_removed(device);
        case DEVICESTATE_NEED_REOPEN:
            device_log.info(device.mode, " - Device needs reopening", device.device_id);
            try_reopen_device(device, Reopen::if_open);
            return {};
        default: return {};
    }
}

Device_Notifications::Changed_Lists Device_Notifications::handle_default_notice(const Device_Ident& device,
                                                                                int device_type) {
    const char* const type_name = SoundBackendInterface::device_type_to_text(device_type);
    device_log.info(device.mode, " - ", type_name, " - Default device changed: ", device.device_id);
    if (!type_name) {
        device_log.error("Default device change: Unknown device type ", device_type, '.');
        return {};
    }
    return handle_default_device_changed(device, device_type == DEVICETYPE_PLAYBACK ? MODE_PLAYBACK : MODE_CAPTURE);
}

Device_Notifications::Changed_Lists Device_Notifications::handle_default_device_changed(const Device_Ident& device,
                                                                                        Direction direction) {
    if (!m_table.has_mode(device.mode)) {
        device_log.error("Default device change: Mode not found.");
        return {};
    }
    const Device_Ident old_default{device.mode, m_table.getDefaultDevice(direction, device.mode).id};
    if (old_default == device) {
        try_reopen_device(device, Reopen::if_open);
        return {};
    }
    if (!m_table.find(device)) {
        device_log.error("Default device switched to an unknown device.");
        return {};
    }
    m_table.setDefault(old_default, direction, false);
    m_table.setDefault(device, direction, true);
    move_to_new_default(device, old_default, direction);
    return {direction};
}

void Device_Notifications::move_to_new_default(const Device_Ident& device, const Device_Ident& old_default,
                                               Direction direction) {
    const I_Device_Manager& registrations = m_connections.manager_of(direction);
    const auto users = registrations.get_device_registration_state(old_default);
    if (users.has_default_registration && !users.has_explicit_registration) close_and_wait(old_default, direction);

    const bool opened_now = !m_table.find(device)->isOpen(direction) && open_patiently(device, direction);
    m_connections.follow_default(device, old_default.device_id, direction);
    if (opened_now && registrations.device_registered(device)) {
        start_or_close(device, direction);
    } else if (opened_now) {
        // Nobody follows the default, so nobody would ever close it; and it may be a microphone.
        close_and_wait(device, direction);
    } else {
        m_connections.restore_echo_pairings(device, direction);
    }

    if (m_table.find(device)->isOpen(direction)) {
        m_connections.temp_enable_device(device, direction);
    } else {
        m_connections.temp_disable_device(device, direction);
    }
}

Device_Notifications::Changed_Lists Device_Notifications::handle_device_added(const Device_Ident& device) {
    Changed_Lists changed;
    for (const Direction direction : both_directions) {
        const auto result = m_opener.backend_of(device.mode)->get_devices(device_type_of(direction));
        const auto* listed = std::get_if<std::vector<Audio_Device_Info>>(&result);
        if (!listed) continue;
        const auto entry = std::ranges::find(*listed, device.device_id, &Audio_Device_Info::id);
        if (entry == listed->end()) continue;
        if (m_table.add_device_to_mode(device.mode, *entry, direction, Device_Table::Listing::ordinary)) {
            changed.push_back(direction);
        }
    }
    try_reopen_device(device, Reopen::if_open_or_wanted);
    return changed;
}

Device_Notifications::Changed_Lists Device_Notifications::handle_device_removed(const Device_Ident& device) {
    const SoundDeviceManagerInfo* known = m_table.find(device);
    if (!known) return {};
    Changed_Lists changed;
    for (const Direction direction : both_directions) {
        if (known->supported(direction)) changed.push_back(direction);
        if (close_and_wait(device, direction)) m_connections.temp_disable_device(device, direction);
    }
    m_table.remove_device_from_mode(device);
    return changed;
}

void Device_Notifications::try_reopen_device(const Device_Ident& device, Reopen condition) {
    const SoundDeviceManagerInfo* known = m_table.find(device);
    if (!known) return;
    for (const Direction direction : both_directions) {
        const bool wanted =
            condition == Reopen::if_open_or_wanted && m_connections.manager_of(direction).device_registered(device);
        if (wanted || known->isOpen(direction)) reopen(device, direction);
    }
}

void Device_Notifications::reopen(const Device_Ident& device, Direction direction) {
    const bool was_open = close_and_wait(device, direction);
    const bool opened = !m_opener.internal_open_device(device, direction);
    if (opened && direction == MODE_CAPTURE) m_connections.update_capture_format(device);
    const bool runs = opened && start_or_close(device, direction);
    if (runs && !was_open) m_connections.temp_enable_device(device, direction);
    if (!runs && was_open) m_connections.temp_disable_device(device, direction);
}

bool Device_Notifications::open_patiently(const Device_Ident& device, Direction direction) {
    for (int attempt = 0; attempt < busy_attempts; ++attempt) {
        const Error error = m_opener.internal_open_device(device, direction);
        if (error != Error::sound_device_was_busy) return !error;
        std::this_thread::sleep_for(busy_pause);
    }
    device_log.error("Could not open busy device");
    return false;
}

bool Device_Notifications::start_or_close(const Device_Ident& device, Direction direction) {
    m_connections.restore_echo_pairings(device, direction);
    const Error error = m_opener.internal_start_device(device, direction);
    if (error) close_and_wait(device, direction);
    return !error;
}

bool Device_Notifications::close_and_wait(const Device_Ident& device, Direction direction) {
    if (!m_opener.internal_close_device(device, direction)) return false;
    m_manager.waitForClosedDevices();
    return true;
}

} // namespace com::zentravox::audio
