/*
 * Holds the table of simulated devices and answers the audio object calls from it. Tests edit the
 * table with plug(), unplug() and the other controls. For a query, property() builds the value as
 * plain bytes, of which the size call reports the length and the data call copies the content;
 * each builds it anew. All of it shares the one object of hardware(), whose id_of() and find()
 * take no lock, so their callers must hold its mutex.
 */
#include "standins/core_audio/hardware.hpp"

#include <algorithm>
#include <cstddef>

namespace com::zentravox::standin {
namespace {

using Property = std::optional<std::vector<std::byte>>;

/// A record, of which the last member may be continued by the elements of an array.
template <class Head, class Element = std::byte>
Property bytes_of(const Head& head, std::size_t head_size = sizeof(Head), const std::vector<Element>& tail = {}) {
    // A head size below the full size leaves out the array element that the record itself
    // declares, and the tail goes in its place.
    std::vector<std::byte> bytes(head_size + tail.size() * sizeof(Element));
    std::ranges::copy(std::as_bytes(std::span(&head, 1)).first(head_size), bytes.begin());
    std::ranges::copy(std::as_bytes(std::span(tail)), bytes.data() + head_size);
    return bytes;
}

// The value is the reference and not the text, so its size is that of a pointer. Whoever receives
// it has to release it.
Property string_property(const std::string& text) {
    return bytes_of(CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8));
}

Property system_property(AudioObjectPropertySelector selector) {
    Hardware& system = hardware();
    // A default that is not set or not plugged in gives kAudioObjectUnknown and no failure.
    if (selector == kAudioHardwarePropertyDefaultOutputDevice) return bytes_of(system.id_of(system.default_output));
    if (selector == kAudioHardwarePropertyDefaultInputDevice) return bytes_of(system.id_of(system.default_input));
    if (selector != kAudioHardwarePropertyDevices) return std::nullopt;
    // Withheld requests count too. The size and the data are asked for separately, so reading the
    // list in the usual way counts twice.
    ++system.list_requests;
    std::vector<AudioDeviceID> ids;
    for (const auto& [id, device] : system.devices) ids.push_back(id);
    // The head has no bytes here, so the value is just the IDs. Without devices it is empty, which
    // is still an answer, unlike nullopt.
    return system.list_withheld ? std::nullopt : bytes_of(0, 0, ids);
}

Property device_property(const Audio_Hardware& device, const AudioObjectPropertyAddress& address) {
    // Any scope but the output's is answered for the input.
    const bool is_output = address.mScope == kAudioObjectPropertyScopeOutput;
    const UInt32 channels = is_output ? device.outputs : device.inputs;
    switch (address.mSelector) {
        case kAudioDevicePropertyDeviceUID: return string_property(device.uid);
        case kAudioObjectPropertyName: return string_property(device.name);
        case kAudioDevicePropertyBufferFrameSize: return bytes_of(device.buffer_frames);
        case kAudioDevicePropertyBufferFrameSizeRange: return bytes_of(AudioValueRange{14, 4096});
        case kAudioDevicePropertyStreamConfiguration:
            // Each channel gets a buffer of its own. With 64-bit pointers, two channels give 8 + 2
            // * 16 = 40 bytes, and none gives just the 8 before the array.
            return bytes_of(AudioBufferList{channels}, offsetof(AudioBufferList, mBuffers),
                            std::vector(channels, AudioBuffer{1}));
        case kAudioDevicePropertyPreferredChannelLayout:
            if (!is_output || channels == 0) return std::nullopt;
            return bytes_of(AudioChannelLayout{device.layout, device.bitmap, static_cast<UInt32>(device.labels.size())},
                            offsetof(AudioChannelLayout, mChannelDescriptions), device.labels);
        default: return std::nullopt;
    }
}

Property property(AudioObjectID object, const AudioObjectPropertyAddress& address) {
    // The value is complete when the lock is released, so callers can measure and copy it without
    // the lock.
    const std::lock_guard lock(hardware().mutex);
    if (object == kAudioObjectSystemObject) return system_property(address.mSelector);
    const Audio_Hardware* device = hardware().find(object);
    return device ? device_property(*device, address) : std::nullopt;
}

/// An unknown UID is no failure: it gives no device.
OSStatus translate_uid(const AudioValueTranslation& translation) {
    char uid[1024];
    const CFStringRef string = *static_cast<CFStringRef*>(translation.mInputData);
    // A UID that does not fit into 1023 bytes and the terminator is refused.
    if (!CFStringGetCString(string, uid, sizeof uid, kCFStringEncodingUTF8)) return refused;
    const std::lock_guard lock(hardware().mutex);
    *static_cast<AudioDeviceID*>(translation.mOutputData) = hardware().id_of(uid);
    return noErr;
}

} // namespace

AudioDeviceID Hardware::id_of(const std::string& uid) const {
    for (const auto& [id, device] : devices) {
        if (device.uid == uid) return id;
    }
    return kAudioObjectUnknown;
}

// The pointer is good only while the lock is held, since unplug() may erase the entry.
Audio_Hardware* Hardware::find(AudioDeviceID id) {
    const auto entry = devices.find(id);
    return entry == devices.end() ? nullptr : &entry->second;
}

Hardware& hardware() {
    static Hardware system;
    return system;
}

Control& core_audio() {
    static Control control;
    return control;
}

void plug(const Audio_Hardware& device) {
    const std::lock_guard lock(hardware().mutex);
    const AudioDeviceID known = hardware().id_of(device.uid);
    // A known device keeps its ID, so units bound to it go on with the new data. The counter
    // advances only for a new one.
    hardware().devices[known != kAudioObjectUnknown ? known : hardware().next_id++] = device;
}

void unplug(const std::string& uid) {
    const std::lock_guard lock(hardware().mutex);
    // Bound units keep the old ID, but find() no longer knows it, so their format can't be read
    // any more.
    hardware().devices.erase(hardware().id_of(uid));
}

// The answer is a copy, and a change to it takes effect only through plug().
Audio_Hardware plugged(const std::string& uid) {
    const std::lock_guard lock(hardware().mutex);
    return hardware().devices.at(hardware().id_of(uid));
}

void set_default_devices(const std::string& output_uid, const std::string& input_uid) {
    const std::lock_guard lock(hardware().mutex);
    hardware().default_output = output_uid;
    hardware().default_input = input_uid;
}

void withhold_device_list(bool withheld) {
    const std::lock_guard lock(hardware().mutex);
    hardware().list_withheld = withheld;
}

int device_list_requests() {
    const std::lock_guard lock(hardware().mutex);
    return hardware().list_requests;
}

} // namespace com::zentravox::standin

using namespace com::zentravox::standin;

OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress* address, UInt32,
                                        const void*, UInt32* size) {
    if (const int status = core_audio().planned_failure(__func__)) return status;
    const Property value = property(object, *address);
    if (!value) return refused;
    *size = value->size();
    return noErr;
}

OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address, UInt32,
                                    const void*, UInt32* size, void* data) {
    if (const int status = core_audio().planned_failure(__func__)) return status;
    // This value goes into the memory that the translation points to, not into `data` itself, so
    // it can't take the way of the other properties.
    if (address->mSelector == kAudioHardwarePropertyDeviceForUID) {
        return translate_uid(*static_cast<AudioValueTranslation*>(data));
    }
    const Property value = property(object, *address);
    // On entry the size is the room in the buffer, and on success it becomes the bytes written. A
    // value that does not fit is refused, not cut.
    if (!value || value->size() > *size) return refused;
    *size = value->size();
    std::ranges::copy(*value, static_cast<std::byte*>(data));
    return noErr;
}

OSStatus AudioObjectSetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address, UInt32,
                                    const void*, UInt32 size, const void* data) {
    if (const int status = core_audio().planned_failure(__func__)) return status;
    const std::lock_guard lock(hardware().mutex);
    Audio_Hardware* device = hardware().find(object);
    // The buffer size is the one property that can be set. It is stored with the device, so later
    // queries and plugged() show it.
    if (!device || address->mSelector != kAudioDevicePropertyBufferFrameSize || size != sizeof(UInt32)) return refused;
    device->buffer_frames = *static_cast<const UInt32*>(data);
    return noErr;
}
