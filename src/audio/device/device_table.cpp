#include "audio/device/device_table.hpp"

#include <algorithm>
#include <mutex>
#include <ranges>
#include <utility>

namespace com::zentravox::audio {
namespace {

/// Below that of every backend.
constexpr std::int32_t custom_priority = -1;

} // namespace

std::vector<std::string> Device_Table::getModeList() const {
    const std::shared_lock lock(m_lock);
    std::map<std::int32_t, std::string, std::greater<>> by_priority;
    for (const auto& [mode, priority] : m_default_modes) by_priority.emplace(priority, mode);
    const auto modes = by_priority | std::views::values;
    return {modes.begin(), modes.end()};
}

std::string Device_Table::getDefaultMode() const {
    const std::shared_lock lock(m_lock);
    return std::string(default_mode());
}

std::vector<Audio_Device_Info> Device_Table::getDeviceList(Direction direction, std::string_view mode) const {
    const std::shared_lock lock(m_lock);
    std::vector<Audio_Device_Info> list;
    for (const auto& [id, device] : devices_of(mode)) {
        if (device.supported(direction) && !device.m_hidden) list.push_back(device.m_identity);
    }
    return list;
}

Audio_Device_Info Device_Table::getDefaultDevice(Direction direction, std::string_view mode) const {
    const std::shared_lock lock(m_lock);
    for (const auto& [id, device] : devices_of(mode)) {
        if (device.isDefault(direction)) return device.m_identity;
    }
    return {};
}

Device_Ident Device_Table::get_real(Direction direction, const Device_Ident& device) const {
    Device_Ident real = device;
    if (real.mode.empty()) real.mode = getDefaultMode();
    if (real.device_id.empty()) real.device_id = getDefaultDevice(direction, real.mode).id;
    return real;
}

bool Device_Table::has_mode(std::string_view mode) const {
    const std::shared_lock lock(m_lock);
    return m_sound_device_modes.contains(mode);
}

bool Device_Table::has_modes() const {
    const std::shared_lock lock(m_lock);
    return !m_sound_device_modes.empty();
}

std::optional<Device_Opening> Device_Table::opening(std::string_view mode, std::string_view device_id,
                                                    Direction direction) const {
    const std::shared_lock lock(m_lock);
    const SoundDeviceManagerInfo* device = find(mode, device_id);
    return device ? device->m_info[direction].m_opening : std::nullopt;
}

std::vector<Device_Ident> Device_Table::all_devices() const {
    const std::shared_lock lock(m_lock);
    std::vector<Device_Ident> all;
    for (const auto& [mode, devices] : m_sound_device_modes) {
        for (const auto& [id, device] : devices) all.push_back({mode, id});
    }
    return all;
}

const SoundDeviceManagerInfo* Device_Table::find(std::string_view mode, std::string_view device_id) const {
    const auto devices = m_sound_device_modes.find(mode);
    if (devices == m_sound_device_modes.end()) return nullptr;
    const auto device = devices->second.find(device_id);
    return device == devices->second.end() ? nullptr : &device->second;
}

void Device_Table::add_default_mode(std::int32_t priority, std::string_view mode) {
    const std::lock_guard lock(m_lock);
    m_default_modes[std::string(mode)] = priority;
}

bool Device_Table::add_device_to_mode(std::string_view mode, const Audio_Device_Info& device, Direction direction,
                                      Listing listing) {
    const bool hidden = listing == Listing::hidden || listing == Listing::as_hidden_default;
    const bool is_default = listing == Listing::as_default || listing == Listing::as_hidden_default;
    const std::lock_guard lock(m_lock);
    Devices& devices = m_sound_device_modes[std::string(mode)];
    const auto entry = devices.emplace(device.id, SoundDeviceManagerInfo{.m_identity = device, .m_hidden = hidden});
    auto& side = entry.first->second.m_info[direction];
    if (side.m_supported) return false;
    side.m_supported = true;
    side.m_default = is_default;
    return true;
}

void Device_Table::add_custom_device(SoundDeviceManagerInfo device) {
    const std::string mode(custom_mode);
    const std::string id = device.m_identity.id;
    const std::lock_guard lock(m_lock);
    m_sound_device_modes[mode].emplace(id, std::move(device));
    m_default_modes[mode] = custom_priority;
}

void Device_Table::remove_device_from_mode(const Device_Ident& device) {
    const std::lock_guard lock(m_lock);
    const auto devices = m_sound_device_modes.find(device.mode);
    if (devices == m_sound_device_modes.end()) return;
    devices->second.erase(device.device_id);
    if (device.mode != custom_mode || !devices->second.empty()) return;
    m_sound_device_modes.erase(devices);
    m_default_modes.erase(device.mode);
}

template <class Change>
void Device_Table::change(const Device_Ident& device, Direction direction, const Change& apply) {
    const std::lock_guard lock(m_lock);
    if (find(device)) apply(m_sound_device_modes.at(device.mode).at(device.device_id).m_info[direction]);
}

void Device_Table::setDefault(const Device_Ident& device, Direction direction, bool is_default) {
    change(device, direction, [&](auto& side) { side.m_default = is_default; });
}

void Device_Table::set_opening(const Device_Ident& device, Direction direction, std::optional<Device_Opening> opening) {
    change(device, direction, [&](auto& side) { side.m_opening.swap(opening); });
}

void Device_Table::setEchoState(const Device_Ident& capture_device, std::shared_ptr<const Echo_State> state) {
    change(capture_device, MODE_CAPTURE, [&](auto& side) {
        if (side.m_opening) side.m_opening->m_echo_state.swap(state);
    });
}

std::string_view Device_Table::default_mode() const {
    const auto best = std::ranges::min_element(m_default_modes, {}, [](const auto& mode) { return mode.second; });
    return best == m_default_modes.end() ? std::string_view() : best->first;
}

const Device_Table::Devices& Device_Table::devices_of(std::string_view mode_or_empty) const {
    static const Devices none;
    const auto devices = m_sound_device_modes.find(mode_or_empty.empty() ? default_mode() : mode_or_empty);
    return devices == m_sound_device_modes.end() ? none : devices->second;
}

} // namespace com::zentravox::audio
