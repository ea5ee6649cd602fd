#include "platform/macos/device_scan.hpp"

#include "base/apple/core_foundation.hpp"
#include "platform/macos/object_properties.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Per_Direction<AudioObjectPropertySelector> default_selectors{kAudioHardwarePropertyDefaultOutputDevice,
                                                                       kAudioHardwarePropertyDefaultInputDevice};
constexpr Per_Direction<AudioObjectPropertyScope> scopes{kAudioObjectPropertyScopeOutput,
                                                         kAudioObjectPropertyScopeInput};

OSStatus get_default_device(Device_Type type, AudioDeviceID& device) {
    return Object_Property(kAudioObjectSystemObject, default_selectors[type]).get(device);
}

template <class Element>
std::optional<std::vector<Element>> read_array(const Object_Property& property) {
    UInt32 size = 0;
    std::vector<Element> elements;
    if (property.get_size(size) != noErr) return std::nullopt;
    if (size != 0 && property.get_array(size, elements) != noErr) return std::nullopt;
    return elements;
}

std::optional<std::string> read_text(AudioDeviceID device, AudioObjectPropertySelector selector) {
    CFStringRef text = nullptr;
    if (Object_Property(device, selector).get(text) != noErr) return std::nullopt;
    return to_utf8(CF_Handle<CFStringRef>(text).get());
}

Device_List list_devices(Device_Type type, std::span<const AudioDeviceID> devices, AudioDeviceID default_device) {
    Device_List list;
    for (const AudioDeviceID device : devices) {
        const auto streams = read_array<std::byte>({device, kAudioDevicePropertyStreamConfiguration, scopes[type]});
        if (!streams || count_channels(*streams) == 0) continue;
        const auto uid = read_text(device, kAudioDevicePropertyDeviceUID);
        const auto name = uid ? read_text(device, kAudioObjectPropertyName) : std::nullopt;
        if (!name) continue;
        list.names.emplace(*uid, *name);
        if (device == default_device) list.default_uid = *uid;
    }
    return list;
}

} // namespace

std::optional<DeviceScan> enumerate_devices() {
    Per_Direction<AudioDeviceID> defaults;
    for (const Device_Type type : both_device_types) {
        if (get_default_device(type, defaults[type]) != noErr) defaults[type] = kAudioObjectUnknown;
    }
    const auto devices = read_array<AudioDeviceID>({kAudioObjectSystemObject, kAudioHardwarePropertyDevices});
    if (!devices) return std::nullopt;
    DeviceScan scan;
    for (const Device_Type type : both_device_types) scan[type] = list_devices(type, *devices, defaults[type]);
    return scan;
}

OSStatus resolve_device_id(Device_Type type, const std::string& id, AudioDeviceID& device) {
    if (id.empty() || id == default_device_ids[type]) return get_default_device(type, device);
    device = kAudioObjectUnknown;
    const auto string = make_cf_string(id);
    CFStringRef uid = string.get();
    if (!uid) return noErr; // It is no UTF-8, and so as unknown as any other UID that no device has.
    AudioValueTranslation translation{&uid, sizeof(CFStringRef), &device, sizeof device};
    return Object_Property(kAudioObjectSystemObject, kAudioHardwarePropertyDeviceForUID).get(translation);
}

UInt32 count_channels(std::span<const std::byte> configuration) {
    const UInt32 buffers = head_of<AudioBufferList>(configuration).mNumberBuffers;
    UInt32 channels = 0;
    for (const auto& buffer :
         trailing_array<AudioBuffer>(configuration, offsetof(AudioBufferList, mBuffers), buffers)) {
        channels += buffer.mNumberChannels;
    }
    return channels;
}

} // namespace com::zentravox::audio
