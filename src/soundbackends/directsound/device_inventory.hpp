#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "soundbackends/common/host.hpp"
#include "soundbackends/directsound/windows.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The devices of one direction.
struct Device_List {
    std::map<std::string, std::string> names; ///< By ID, which is also the order of their GUIDs.
    std::string default_id;                   ///< One of them, or empty.
};

/// The devices that DirectSound offers. Any thread may ask for them; one at a time may check for changes.
class Device_Inventory {
public:
    /// Takes the first inventory, of which the host is not notified.
    Device_Inventory(const Host& host, bool is_vista_or_later);

    Device_List devices(zvxsoundbackend_deviceType type) const;

    /// Looks for a change by cheap means, and only then enumerates and notifies the host.
    void check();

private:
    template <class Value>
    using Per_Direction = std::array<Value, 2>; ///< Playback, then capture.

    /// The index and the product name of the wave mapper's preferred device for voice.
    using Voice_Device = std::pair<DWORD, std::wstring>;

    /// What changes with the devices or their defaults.
    struct Signs {
        Per_Direction<UINT> counts{};
        Per_Direction<Voice_Device> voice_devices; ///< Only before Windows Vista.
        Per_Direction<std::string> default_ids;

        friend bool operator==(const Signs&, const Signs&) = default;
    };

    std::optional<Signs> read_signs() const;

    /// Returns the former lists if they have been replaced.
    std::optional<Per_Direction<Device_List>> refresh();
    void announce(zvxsoundbackend_deviceType type, const Device_List& before, const Device_List& after) const;

    const Host& m_host;
    const bool m_is_vista_or_later;
    std::optional<Signs> m_signs; ///< Those of the lists, so that a check that fails half-way is repeated.

    mutable std::mutex m_mutex;
    Per_Direction<Device_List> m_lists;
};

} // namespace com::zentravox::soundbackend::directsound
