#pragma once

#include <zentravox/soundbackend.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace com::zentravox::audio {

/// One device of one backend.
struct Audio_Device_Info {
    std::string id;
    std::string name;

    friend bool operator==(const Audio_Device_Info&, const Audio_Device_Info&) = default;
};

/// The format of an opened device, or of an echo reference.
struct Device_Format {
    std::int32_t channels = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t samplesPerSecond = 0;
    std::uint32_t channelMask = 0; ///< For an echo reference, the context ID that its records carry.

    friend bool operator==(const Device_Format&, const Device_Format&) = default;
};

/// A backend's error code, which is never ERR_OK, or the answer.
template <class Value>
using Backend_Result = std::variant<int, Value>;

/// Drives one audio system, from a plug-in or built into the library. The operations, their codes and the device types
/// mean what <zentravox/soundbackend.h> says of their counterparts.
class I_Sound_Backend {
public:
    virtual ~I_Sound_Backend() = default;

    virtual std::string get_error_string(int error) const = 0;

    /// The mode ID. The text lives as long as the backend.
    virtual std::string_view name() const = 0;
    virtual std::uint32_t prio() const = 0;
    virtual bool has_custom_default_handling() const = 0;
    virtual bool has_custom_device_names() const = 0;

    virtual int lock_dsp() = 0;
    virtual int unlock_dsp() = 0;

    virtual Backend_Result<std::vector<Audio_Device_Info>> get_devices(std::int8_t device_type) = 0;
    virtual Backend_Result<Audio_Device_Info> get_default_device(std::int8_t device_type) = 0;

    virtual Backend_Result<Device_Format> open_device(std::int8_t device_type, const std::string& device_id,
                                                      std::uint32_t context_id) = 0;
    virtual int close_device(std::int8_t device_type, const std::string& device_id, std::uint32_t context_id) = 0;
    virtual int start_device(std::int8_t device_type, const std::string& device_id, std::uint32_t context_id) = 0;
    virtual int stop_device(std::int8_t device_type, const std::string& device_id, std::uint32_t context_id) = 0;

    /// An empty playback ID ends the association.
    virtual Backend_Result<Device_Format> associate_aec_device(const std::string& capture_device_id,
                                                               const std::string& playback_device_id,
                                                               std::uint32_t context_id) = 0;

    virtual int wait_for_closed_devices() = 0;
};

} // namespace com::zentravox::audio
