/*
 * Answers the host's questions about devices from a list guarded by one mutex, and cuts device
 * texts to what a record can hold.
 */
#include "soundbackends/coreaudio_ios/audio_io.hpp"

namespace com::zentravox::soundbackend::ios {
namespace {

std::string_view cut_to_record(std::string_view utf8) {
    const auto continues_character = [](unsigned char byte) { return byte >> 6 == 0b10; };
    std::size_t length = ZVXSOUNDBACKEND_MAX_TEXT_LENGTH;
    // Past this check `utf8[length]` exists. If it continues a character, the cut moves back to
    // that character's first byte, so a three-byte character that begins one byte before the limit
    // is left out whole.
    if (utf8.size() <= length) return utf8;
    while (length > 0 && continues_character(utf8[length])) --length;
    return utf8.substr(0, length);
}

} // namespace

Audio_Device_Info::Audio_Device_Info(std::string_view id, std::string_view name)
    : deviceID(cut_to_record(id)), deviceName(cut_to_record(name)) {}

int Audio_IO::enum_devices(int, const Device_Visitor& visit) {
    std::unique_lock lock(m_devices_mutex);
    // A copy, so that `visit` runs without the lock; the shared pointers keep devices alive that
    // are removed meanwhile.
    const std::vector<Device> devices = audioDevices;
    lock.unlock();
    for (const Device& device : devices) visit(device->deviceID, device->deviceName);
    return ERR_OK;
}

int Audio_IO::get_default_device(int, zvxsoundbackend_deviceIdAndName& device) {
    const std::lock_guard lock(m_devices_mutex);
    if (!defaultDevice) return ERR_GETTING_DEVICE;
    device = device_record(defaultDevice->deviceID, defaultDevice->deviceName);
    return ERR_OK;
}

} // namespace com::zentravox::soundbackend::ios
