#pragma once

#include <zentravox/soundbackend.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "soundbackends/common/error_names.hpp"
#include "soundbackends/common/host.hpp"

namespace com::zentravox::soundbackend {

constexpr bool is_device_type(int type) {
    return type == DEVICETYPE_PLAYBACK || type == DEVICETYPE_CAPTURE;
}

/// Names one opening of one device. Its type is valid.
struct Opening {
    zvxsoundbackend_deviceType type;
    std::string device_id;
    std::uint32_t context_id;
};

struct Stream_Format {
    int channels = 0;
    int bits_per_sample = 0;
    int samples_per_second = 0;
    std::uint32_t channel_mask = 0;

    friend bool operator==(const Stream_Format&, const Stream_Format&) = default;
};

struct Echo_Association {
    Stream_Format format; ///< Its mask is not reported.
    int context_id = 0;
};

/// A device's record, with both texts cut to fit.
inline zvxsoundbackend_deviceIdAndName device_record(std::string_view id, std::string_view name) {
    zvxsoundbackend_deviceIdAndName record{};
    record.deviceIdLength = static_cast<std::uint8_t>(id.copy(record.deviceId, ZVXSOUNDBACKEND_MAX_TEXT_LENGTH));
    record.deviceNameLength = static_cast<std::uint8_t>(name.copy(record.deviceName, ZVXSOUNDBACKEND_MAX_TEXT_LENGTH));
    return record;
}

/// One instance of a plug-in. The operations are the exported functions of <zentravox/soundbackend.h> after their
/// pointers have been checked; an exception becomes ERR_OS_ERROR.
class Backend {
public:
    using Device_Visitor = std::function<void(std::string_view id, std::string_view name)>;

    virtual ~Backend() = default;

    virtual void lock_dsp() = 0;
    virtual void unlock_dsp() = 0;

    /// These two check the type themselves, because a backend with one list for both directions ignores it.
    virtual int enum_devices(int type, const Device_Visitor& visit) = 0;
    virtual int get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) = 0;

    virtual int open_device(const Opening& opening, Stream_Format& format) = 0;
    virtual int close_device(const Opening& opening) = 0;
    virtual int start_device(const Opening& opening) = 0;
    virtual int stop_device(const Opening& opening) = 0;

    /// A null playback ID ends the association. The result stays empty where there is no echo reference.
    virtual int associate_aec_device(const Opening& capture, const char* playback_device_id,
                                     std::optional<Echo_Association>& association) = 0;

    virtual int wait_for_closed_devices() = 0;
};

/// All that the exported functions need to know of a plug-in.
struct Plugin {
    zvxsoundbackend_info info;
    std::span<const Error_Name> error_names; ///< Its own, which go before the shared ones.
    int initialization_error;
    bool (*is_supported)();
    std::unique_ptr<Backend> (*create)(const Host& host); ///< Fails by null or by an exception.
};

/// Each plug-in defines this, and links exports.cpp.
const Plugin& this_plugin();

} // namespace com::zentravox::soundbackend
