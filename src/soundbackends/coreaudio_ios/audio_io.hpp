#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "soundbackends/common/plugin.hpp"
#include "soundbackends/coreaudio_ios/main_thread_log.hpp"

namespace com::zentravox::soundbackend::ios {

/// One device. Both texts are cut to whole characters that fit a device record.
struct Audio_Device_Info {
    Audio_Device_Info(std::string_view id, std::string_view name);

    const std::string deviceID;
    const std::string deviceName;
};

/// What a backend on iOS has whatever the system's version: the host, and one list of devices for both directions. By
/// itself it serves systems that are too old, and has no devices.
class Audio_IO : public Backend {
public:
    explicit Audio_IO(const Host& host) : m_host(host), m_log(host) {}
    ~Audio_IO() override { m_log.detach(); }

    /// The system's I/O thread must not wait, so the host's lock holds nothing back.
    void lock_dsp() override {}
    void unlock_dsp() override {}

    int enum_devices(int type, const Device_Visitor& visit) override;
    int get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) override;

    int open_device(const Opening&, Stream_Format&) override { return ERR_NOT_IMPLEMENTED; }
    int close_device(const Opening&) override { return ERR_NOT_IMPLEMENTED; }
    int start_device(const Opening&) override { return ERR_NOT_IMPLEMENTED; }
    int stop_device(const Opening&) override { return ERR_NOT_IMPLEMENTED; }

    /// Echo is cancelled by the unit or by the route's hardware.
    int associate_aec_device(const Opening&, const char*, std::optional<Echo_Association>&) override { return ERR_OK; }
    int wait_for_closed_devices() override { return ERR_OK; }

    const Main_Thread_Log& log() const { return m_log; }

protected:
    using Device = std::shared_ptr<const Audio_Device_Info>;

    const Host m_host;
    const Main_Thread_Log m_log;

    std::mutex m_devices_mutex; ///< Never held around a call to the host.
    std::vector<Device> audioDevices;
    Device defaultDevice;
};

} // namespace com::zentravox::soundbackend::ios
