#pragma once

#include <string>

#include "audio/device/device_opener.hpp"

namespace com::zentravox {
class DecodeManager;
}

namespace com::zentravox::audio {

class Encode_Base;
class Playback_Base;
class PreProcessBase;

/// Brings connections and devices together: a device is open while a connection is registered on it. The registrations
/// themselves are the playback and the capture manager's. Everything here runs under the device manager's `Lock`,
/// which also keeps registered connections alive.
class Connection_Devices {
public:
    Connection_Devices(Device_Table& table, Device_Opener& opener, Capture_Manager& capture_manager,
                       Playback_Manager& playback_manager)
        : m_table(table), m_opener(opener), m_capture_manager(capture_manager), m_playback_manager(playback_manager) {}

    Error open_playback(Playback_Base*& playback, DecodeManager*& decode_manager, I_Connection_Audio* connection,
                        const Device_Ident& requested);
    Error open_capture(PreProcessBase*& pre_processor, Encode_Base*& encoder, I_Connection_Audio* connection,
                       unsigned codec, unsigned quality, const Device_Ident& requested);
    void close(I_Connection_Audio* connection, Direction direction);

    /// Pairs the devices of every connection that cancels echo and uses this device.
    void restore_echo_pairings(const Device_Ident& device, Direction direction);

    /// Tell the connections on a device that it is gone for now, or back.
    void temp_disable_device(const Device_Ident& device, Direction direction);
    void temp_enable_device(const Device_Ident& device, Direction direction);

    /// Moves the registrations that follow the default to the new default device, whether that is open or not.
    void follow_default(const Device_Ident& device, const std::string& old_device_id, Direction direction);

    /// An open capture device may have come back in another format.
    void update_capture_format(const Device_Ident& device);

    I_Device_Manager& manager_of(Direction direction) const;

private:
    template <class Register>
    Error open(I_Connection_Audio* connection, const Device_Ident& requested, Direction, const Register& register_on);
    Error find_or_add(const Device_Ident& device, Direction direction);
    void pair_for_echo(I_Connection_Audio* connection);
    void end_echo_pairing(I_Connection_Audio* connection, const std::string& playback_mode);

    Device_Table& m_table;
    Device_Opener& m_opener;
    Capture_Manager& m_capture_manager;
    Playback_Manager& m_playback_manager;
};

} // namespace com::zentravox::audio
