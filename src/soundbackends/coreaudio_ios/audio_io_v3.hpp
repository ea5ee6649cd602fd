#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "soundbackends/coreaudio_ios/audio_io.hpp"
#include "soundbackends/coreaudio_ios/io_unit.hpp"

namespace com::zentravox::soundbackend::ios {

/// The working backend. One unit serves both directions of its one device, and the hardware runs while either is
/// started.
class Audio_IO_v3 final : public Audio_IO, private Session_Observer {
public:
    explicit Audio_IO_v3(const Host& host);
    ~Audio_IO_v3() override;

    int open_device(const Opening& opening, Stream_Format& format) override;
    int close_device(const Opening& opening) override;
    int start_device(const Opening& opening) override;
    int stop_device(const Opening& opening) override;

private:
    enum class HardwareStatus { stopped, running, interrupted };

    struct Stream : Stream_State {
        bool active = false;
        std::optional<Stream_Format> opened_as;
    };

    Stream& stream_of(Direction direction) { return direction == DEVICETYPE_PLAYBACK ? m_render : m_capture; }
    bool any_stream_active() const { return m_render.active || m_capture.active; }
    void log_call(const char* opening_words, const Opening& opening) const;

    /// These three are called under the monitor.
    void setupAudioUnit();
    bool start_hardware(const char* complaint);
    bool mark_misunderstood_streams();

    // session_events.cpp
    void onInterruptNotification(Interruption_Type type) override;
    void onRouteChangedNotification(Route_Change_Reason reason) override;
    void onMediaServicesWereReset() override;

    void suspend_for_interruption();
    void resumeAfterInterruption();
    bool unit_suits_route();
    void resetRemoteIO();
    void disableDevices();
    void enableDevices();
    void removeDevice(const Device& device);

    /// Only the session's notifications touch these two.
    std::vector<Device> disabledDevices;
    Device disabledDefaultDevice;

    /// Never held around a notification, which the host answers under the lock with which it calls us.
    std::recursive_mutex m_monitor;
    HardwareStatus hardwareStatus = HardwareStatus::stopped;
    bool usesSoftwareVoiceProcessing = false;
    Stream m_render;
    Stream m_capture;
    std::unique_ptr<IO_Unit> ioUnit; ///< Null if the system has refused it.
};

} // namespace com::zentravox::soundbackend::ios
