/*
 * Reacts to interruptions, route changes and resets of the media services. An interruption
 * withdraws the devices, stops running hardware and marks it interrupted; its end gives the
 * devices back and restarts that hardware if a direction is still active. The unit is replaced
 * after a reset, or when its kind of voice processing no longer suits the route. The monitor is
 * released before the host is notified.
 */
#include <algorithm>
#include <utility>

#include "soundbackends/coreaudio_ios/audio_io_v3.hpp"
#include "soundbackends/coreaudio_ios/session_setup.hpp"

namespace com::zentravox::soundbackend::ios {

void Audio_IO_v3::onInterruptNotification(Interruption_Type type) {
    if (type == Interruption_Type::began) {
        m_log.info("Interrupt Notification began");
        suspend_for_interruption();
    } else if (type == Interruption_Type::ended) {
        m_log.info("Interrupt Notification ended");
        resumeAfterInterruption();
    }
}

void Audio_IO_v3::onRouteChangedNotification(Route_Change_Reason reason) {
    m_log.info("onRouteChangedNotification reason code:" + std::to_string(static_cast<unsigned>(reason)));
    // The unit is replaced first, so that resuming below starts the one that suits the new route.
    if (!unit_suits_route()) resetRemoteIO();
    if (reason == Route_Change_Reason::category_change && activate_session(m_log)) {
        m_log.info("Resuming audio from category change event");
        resumeAfterInterruption();
    } else if (reason == Route_Change_Reason::new_device_available) {
        m_log.info("New device available");
        activate_session(m_log);
    }
    applyPreferredBufferDuration(m_log);
}

void Audio_IO_v3::onMediaServicesWereReset() {
    // Comes before the new unit, which is chosen and sized by the session's route and buffer
    // duration.
    configureSession(m_log);
    resetRemoteIO();
    activate_session(m_log);
}

void Audio_IO_v3::suspend_for_interruption() {
    // Noted first, so that the session is activated again afterwards even if the host now stops both directions.
    std::unique_lock lock(m_monitor);
    const bool was_running = hardwareStatus == HardwareStatus::running;
    lock.unlock();
    disableDevices();
    if (!was_running) return;
    lock.lock();
    if (ioUnit) ioUnit->stopHardware();
    hardwareStatus = HardwareStatus::interrupted;
}

void Audio_IO_v3::resumeAfterInterruption() {
    // Outside the lock, as it notifies the host. A direction that the host starts in answer is
    // only marked active while the status is interrupted, and the hardware follows below.
    enableDevices();
    const std::lock_guard lock(m_monitor);
    if (hardwareStatus != HardwareStatus::interrupted) return;
    activate_session(m_log);
    if (!any_stream_active()) {
        hardwareStatus = HardwareStatus::stopped;
    } else if (start_hardware("Could not start hardware after interruption: ")) {
        applyPreferredBufferDuration(m_log);
    }
}

bool Audio_IO_v3::unit_suits_route() {
    const bool in_hardware = routeHasHardwareVoiceProcessing(platform().session().currentRoute());
    const std::lock_guard lock(m_monitor);
    // Exactly one side should process the voice: if the route does it in hardware and the unit in
    // software, true != true is false and the unit is replaced. Without a unit the answer is also
    // false, so a route change tries again to create one.
    return ioUnit && in_hardware != usesSoftwareVoiceProcessing;
}

void Audio_IO_v3::resetRemoteIO() {
    m_log.info("Resetting remote IO");
    std::unique_lock lock(m_monitor);
    const bool was_running = hardwareStatus == HardwareStatus::running;
    // An earlier attempt has left no unit, yet no interruption is going on, as no devices are
    // withdrawn. The new unit may then start at once; during an interruption that is left to
    // `resumeAfterInterruption`.
    const bool lacks_only_a_unit = !ioUnit && hardwareStatus == HardwareStatus::interrupted && disabledDevices.empty();
    if (was_running) {
        ioUnit->stopHardware();
        hardwareStatus = HardwareStatus::interrupted; // Until the new unit has started.
    }
    setupAudioUnit();
    // Done before the hardware starts, so that the handlers exchange no block in a format that the
    // host has not opened.
    const bool needs_reopening = mark_misunderstood_streams();
    if ((was_running || lacks_only_a_unit) && start_hardware("Error starting hardware: ")) {
        applyPreferredBufferDuration(m_log);
    }
    lock.unlock();
    if (needs_reopening) m_host.notify(NOTIFY_DEVICESTATECHANGED, ios_device, DEVICESTATE_NEED_REOPEN);
}

bool Audio_IO_v3::mark_misunderstood_streams() {
    if (!ioUnit) return false;
    for (const Direction direction : {DEVICETYPE_PLAYBACK, DEVICETYPE_CAPTURE}) {
        Stream& stream = stream_of(direction);
        // A direction that is not open is not marked, and a mark is lifted if the new unit is back
        // at the opened format.
        stream.misunderstood = stream.opened_as && stream.opened_as != stream_format_of(ioUnit->format(direction));
    }
    return m_render.misunderstood || m_capture.misunderstood;
}

void Audio_IO_v3::disableDevices() {
    // A second beginning without an end between them would otherwise save the emptied list over
    // the devices to be restored.
    if (!disabledDevices.empty()) return;
    {
        const std::lock_guard lock(m_devices_mutex);
        disabledDefaultDevice = defaultDevice;
        disabledDevices = audioDevices;
    }
    for (const Device& device : disabledDevices) removeDevice(device);
}

void Audio_IO_v3::removeDevice(const Device& device) {
    {
        const std::lock_guard lock(m_devices_mutex);
        std::erase(audioDevices, device);
        if (defaultDevice == device) defaultDevice = audioDevices.empty() ? nullptr : audioDevices.front();
    }
    m_host.notify(NOTIFY_DEVICESTATECHANGED, device->deviceID, DEVICESTATE_UNAVAILABLE);
}

void Audio_IO_v3::enableDevices() {
    const Device former_default = std::exchange(disabledDefaultDevice, nullptr);
    for (const Device& device : std::exchange(disabledDevices, {})) {
        {
            const std::lock_guard lock(m_devices_mutex);
            audioDevices.push_back(device);
            // The first device to return stands in as the default until the former default is
            // back.
            if (!defaultDevice || device == former_default) defaultDevice = device;
        }
        m_host.notify(NOTIFY_DEVICESTATECHANGED, device->deviceID, DEVICESTATE_AVAILABLE);
    }
}

} // namespace com::zentravox::soundbackend::ios
