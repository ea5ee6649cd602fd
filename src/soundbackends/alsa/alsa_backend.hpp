#pragma once

#include <map>
#include <string>

#include "soundbackends/alsa/capture_device_context.hpp"
#include "soundbackends/alsa/device_list.hpp"
#include "soundbackends/common/plugin.hpp"
#include "soundbackends/common/processing_lock.hpp"

namespace com::zentravox::soundbackend::alsa {

/// The ALSA plug-in's instance. Devices close at once, and whatever is still open closes with it.
class Alsa_Backend final : public Backend {
public:
    explicit Alsa_Backend(const Host& host) : m_host(host), m_device_list(m_host) {}

    void lock_dsp() override { m_processing_lock.lock(); }
    void unlock_dsp() override { m_processing_lock.unlock(); }

    int enum_devices(int type, const Device_Visitor& visit) override;
    int get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) override;

    int open_device(const Opening& opening, Stream_Format& format) override;
    int close_device(const Opening& opening) override;
    int start_device(const Opening& opening) override;
    int stop_device(const Opening& opening) override;
    int associate_aec_device(const Opening& capture, const char* playback_device_id,
                             std::optional<Echo_Association>& association) override;
    int wait_for_closed_devices() override { return ERR_OK; }

private:
    /// alsa-lib keeps its parsed configuration until it is told otherwise, which would leak when we are unloaded.
    /// Streams that the application has open are not affected.
    struct Configuration_Cache {
        ~Configuration_Cache() { snd_config_update_free_global(); }
    };

    template <class Operation>
    int with_context(const Opening& opening, const Operation& operation);
    std::optional<Stream_Format> playback_format(const std::string& device_id) const;

    Configuration_Cache m_configuration_cache;
    const Host m_host;
    Processing_Lock m_processing_lock;

    /// Capture threads read the playback devices, and so must end first.
    Open_Playback m_open_playback;
    std::map<std::string, CaptureDeviceContext> m_open_capture;

    Device_List m_device_list;
};

} // namespace com::zentravox::soundbackend::alsa
