#pragma once

#include <compare>
#include <string>

#include "common/errors/error.hpp"

namespace com::zentravox::audio {

class I_Connection_Audio;

/// Names one device: its backend's name and that backend's ID for it.
struct Device_Ident {
    std::string mode;
    std::string device_id;

    friend auto operator<=>(const Device_Ident&, const Device_Ident&) = default;
};

/// How the connections on one device came to it.
struct Device_Registration_State {
    bool has_default_registration = false;  ///< One asked for the default device.
    bool has_explicit_registration = false; ///< One named the device.
};

/// The device that a connection is registered on; only `error` is set when there is none.
struct Current_Device {
    Error error;
    Device_Ident device_ident;
    bool is_default = false;
};

/// What the device layer asks alike of the capture manager and of the playback manager.
class I_Device_Manager {
public:
    virtual ~I_Device_Manager() = default;

    /// Whether any connection is registered on the device.
    virtual bool device_registered(const Device_Ident& device) const = 0;

    /// Removes the connection's registration and returns its device, or two empty texts when it had none.
    virtual Device_Ident unregister_device(I_Connection_Audio* connection) = 0;

    virtual Device_Registration_State get_device_registration_state(const Device_Ident& device) const = 0;

    virtual Current_Device get_current_device(I_Connection_Audio* connection) const = 0;
};

} // namespace com::zentravox::audio
