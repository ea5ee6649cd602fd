#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "soundbackends/directsound/capture_device_context.hpp"
#include "soundbackends/directsound/device_monitor.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The DirectSound plug-in's instance. Devices close in the background, and whatever is still open closes with it.
class DirectSoundBackend final : public Backend {
public:
    /// Throws if the system refuses the window or a thread.
    explicit DirectSoundBackend(const Host& host);

    void lock_dsp() override { m_dsp_lock.lock(); }
    void unlock_dsp() override { m_dsp_lock.unlock(); }

    int enum_devices(int type, const Device_Visitor& visit) override;
    int get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) override;

    int open_device(const Opening& opening, Stream_Format& format) override;
    int close_device(const Opening& opening) override;
    int start_device(const Opening& opening) override;
    int stop_device(const Opening& opening) override;
    int associate_aec_device(const Opening& capture, const char* playback_device_id,
                             std::optional<Echo_Association>& association) override;
    int wait_for_closed_devices() override;

private:
    /// Keeps the system's timer at its finest, for the device threads' short waits.
    class Timer_Resolution {
    public:
        explicit Timer_Resolution(const Host& host);
        Timer_Resolution(const Timer_Resolution&) = delete;
        Timer_Resolution& operator=(const Timer_Resolution&) = delete;
        ~Timer_Resolution();

    private:
        UINT m_period = 0;
    };

    /// Calls the operation with the table that holds the opening, if there is one.
    template <class Operation>
    int with_context(const Opening& opening, const Operation& operation);

    const Host m_host;
    const Timer_Resolution m_timer_resolution;
    Dsp_Lock m_dsp_lock;
    const C_Handle<std::remove_pointer_t<HWND>, DestroyWindow> m_window;

    /// Capture threads read the playback devices, and so must end first.
    Open_Playback m_open_playback;
    std::map<std::string, std::unique_ptr<CaptureDeviceContext>> m_open_capture;

    DeviceMonitor m_monitor;
};

} // namespace com::zentravox::soundbackend::directsound
