/*
 * Brings sound backends into the Sound_Device_Manager and takes them out again. The built-in
 * backend comes first, then the plug-ins that discovery finds. Each is created and has its name
 * checked before handle_backend_loaded() gives it to the opener and enters its mode and devices in
 * the table. A backend that is turned down on the way is destroyed with its unique_ptr. The
 * manager's lock guards the registration, but is not taken here around creating, initialising or
 * destroying a backend.
 */
#include <utility>

#include "audio/backend/logging.hpp"
#include "audio/backend/plugin_discovery.hpp"
#include "audio/backend/sound_backend_interface.hpp"
#include "audio/device/sound_device_manager_parts.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::string_view no_sound = "nosound";

// Turns a failed query into an empty value, so that a failed device list is just a loop without
// turns. Returning by value lets list_devices() loop over the temporary.
template <class Value>
Value value_or_empty(Backend_Result<Value> result) {
    Value* value = std::get_if<Value>(&result);
    return value ? std::move(*value) : Value{};
}

void list_devices(I_Sound_Backend& backend, Direction direction, Device_Table& table) {
    using enum Device_Table::Listing;
    const Audio_Device_Info default_device = value_or_empty(backend.get_default_device(device_type_of(direction)));
    for (const Audio_Device_Info& device : value_or_empty(backend.get_devices(device_type_of(direction)))) {
        table.add_device_to_mode(backend.name(), device, direction,
                                 device.id == default_device.id ? as_default : ordinary);
    }
    // This entry comes on top of those from the loop, so the default device can be entered twice,
    // under different listings.
    if (backend.has_custom_default_handling()) {
        table.add_device_to_mode(backend.name(), default_device, direction, as_hidden_default);
    }
}

} // namespace

void Sound_Device_Manager::get_sound_backends(std::string_view resources_folder, const Sound_Platform& platform) {
    if (resources_folder == no_sound) return;
    load_backend_static(platform.create_built_in);
    const Plugin_Loader loader{.load = [&](const std::string& path) { load_backend(path, platform); },
                               .has_modes = [this] { return m_parts->table.has_modes(); }};
    if (discover_plugins(platform, resources_folder, loader) && !m_parts->table.has_modes()) {
        device_log.error("Did not load any sound backends. No (usable) dynamic libraries found.");
    }
}

void Sound_Device_Manager::load_backend_static(const Built_In_Factory& factory) {
    auto backend = create_sbi_static(factory, *this);
    if (!backend) return;
    if (!check_backend_loaded(backend->name())) {
        return device_log.error("Error loading built-in backend ", backend->name());
    }
    handle_backend_loaded(std::move(backend));
}

void Sound_Device_Manager::load_backend(const std::string& path, const Sound_Platform& platform) {
    device_log.debug("Loading dynamic soundbackend from ", path);
    auto backend = create_sbi_dynamic(path, *this, platform.java);
    if (!backend) return device_log.error("Soundbackend creation failed.");
    // A plug-in whose name is refused is dropped before initialize() runs. The check has already
    // logged the reason.
    if (!check_backend_loaded(backend->name())) return;
    // Without the lock, because a plug-in may wait in here for a thread of its own that notifies us.
    if (!backend->initialize()) return device_log.error("Soundbackend initialization failed.");
    device_log.debug("Soundbackend loaded.");
    handle_backend_loaded(std::move(backend));
}

bool Sound_Device_Manager::check_backend_loaded(std::string_view name) {
    if (name == custom_mode) {
        device_log.warning(name, " is an protected mode_id name. Library not loaded.");
        return false;
    }
    const Lock lock(this);
    const bool taken = m_parts->opener.backend_of(name) != nullptr;
    if (taken) device_log.warning("sound mode_id ", name, " is already loaded");
    return !taken;
}

void Sound_Device_Manager::handle_backend_loaded(std::unique_ptr<I_Sound_Backend> backend) {
    // One lock around all of it: a change is either in the lists that we read, or is notified after the registration.
    const Lock lock(this);
    // Taken before the move: ownership passes to the opener, but the object stays at its address,
    // so the reference remains good below.
    I_Sound_Backend& loaded = *backend;
    m_parts->opener.add_backend(std::move(backend));
    add_backend(loaded, lock);
    m_parts->table.add_default_mode(static_cast<std::int32_t>(loaded.prio()), loaded.name());
    for (const Direction direction : both_directions) list_devices(loaded, direction, m_parts->table);
}

void Sound_Device_Manager::unload_backends() {
    // They die last and without the lock, because each waits for its threads, and those may be waiting for the lock.
    Device_Opener::Backends backends;
    {
        const Lock lock(this);
        // The list is declared outside this block, so the backends live on through
        // waitForClosedDevices() and forget_backends(), and are destroyed only when the function
        // ends.
        backends = m_parts->opener.release_backends();
    }
    waitForClosedDevices();
    forget_backends();
}

} // namespace com::zentravox::audio
