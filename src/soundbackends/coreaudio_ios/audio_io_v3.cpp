/*
 * Opens, starts and stops the two directions on one shared audio unit. Opening records the bus's
 * format, which is compared with that of the new unit whenever the unit is replaced. Starting the
 * first direction starts the hardware, and stopping the last one stops it. The monitor guards this
 * state, because session notifications change it too.
 */
#include "soundbackends/coreaudio_ios/audio_io_v3.hpp"

#include <utility>

#include "base/scope_exit.hpp"
#include "soundbackends/coreaudio_ios/session_setup.hpp"

namespace com::zentravox::soundbackend::ios {

Audio_IO_v3::Audio_IO_v3(const Host& host) : Audio_IO(host) {
    m_log.info("Initializing Audio IO v3");
    defaultDevice = audioDevices.emplace_back(std::make_shared<Audio_Device_Info>(ios_device, ios_device));
    configureSession(m_log);

    platform().addObserver(*this);
    // The destructor does not run if the constructor throws, so this withdraws the observer
    // instead. It is declared before the lock and thus runs after its release: `removeObserver`
    // waits for a running notification, which may itself be waiting for the monitor.
    Scope_Exit withdraw([this] { platform().removeObserver(*this); });
    limit_channels(DEVICETYPE_CAPTURE, m_log);
    limit_channels(DEVICETYPE_PLAYBACK, m_log);
    activate_session(m_log);

    const std::lock_guard lock(m_monitor);
    setupAudioUnit();
    withdraw.release();
}

Audio_IO_v3::~Audio_IO_v3() {
    // Once this returns, no notification can change the status or replace the unit, so both are
    // read without the monitor.
    platform().removeObserver(*this);
    if (hardwareStatus == HardwareStatus::running) ioUnit->stopHardware();
}

int Audio_IO_v3::open_device(const Opening& opening, Stream_Format& format) {
    log_call("Open device type:", opening);
    const std::lock_guard lock(m_monitor);
    if (!ioUnit) return ERR_COREAUDIO;
    const Audio_Format bus = ioUnit->format(opening.type);
    channelMaskForLayout(bus.channelLayout, m_log); // For its hint alone: the bus is mono or stereo.
    format = stream_format_of(bus);
    if (format.bits_per_sample == 0) return ERR_COREAUDIO;

    Stream& stream = stream_of(opening.type);
    stream.opened_as = format;
    stream.misunderstood = false;
    return ERR_OK;
}

int Audio_IO_v3::close_device(const Opening& opening) {
    log_call("Close device type:", opening);
    const std::lock_guard lock(m_monitor);
    // Without a recorded format, a later change of unit asks for no reopening on behalf of this
    // direction.
    stream_of(opening.type).opened_as.reset();
    return ERR_OK;
}

int Audio_IO_v3::start_device(const Opening& opening) {
    log_call("Start device type:", opening);
    const std::lock_guard lock(m_monitor);
    // While interrupted, the hardware is left alone and the stream is only marked active;
    // `resumeAfterInterruption` starts the hardware later.
    if (hardwareStatus == HardwareStatus::stopped) {
        if (!start_hardware("Error starting hardware: ")) return ERR_START;
        m_log.info("Hardware started");
        applyPreferredBufferDuration(m_log);
    }
    Stream& stream = stream_of(opening.type);
    stream.context_id = opening.context_id;
    return std::exchange(stream.active, true) ? ERR_ALREADY_STARTED : ERR_OK;
}

int Audio_IO_v3::stop_device(const Opening& opening) {
    log_call("stop device type:", opening);
    const std::lock_guard lock(m_monitor);
    if (!std::exchange(stream_of(opening.type).active, false)) return ERR_ALREADY_STOPPED;
    if (any_stream_active()) return ERR_OK;
    // An interrupted unit has been stopped already, so only the status changes then.
    if (std::exchange(hardwareStatus, HardwareStatus::stopped) == HardwareStatus::running) {
        ioUnit->stopHardware();
        m_log.info("hardware stopped");
    }
    return ERR_OK;
}

void Audio_IO_v3::log_call(const char* opening_words, const Opening& opening) const {
    m_log.info(opening_words + std::to_string(opening.type) + " id:" + opening.device_id +
               " context:" + std::to_string(opening.context_id));
}

void Audio_IO_v3::setupAudioUnit() {
    ioUnit.reset();
    usesSoftwareVoiceProcessing = !routeHasHardwareVoiceProcessing(platform().session().currentRoute());
    ioUnit = IO_Unit::createAudioUnit(usesSoftwareVoiceProcessing, m_host, m_log, m_render, m_capture);
}

// Failure leaves the status as it was, so an interrupted backend stays interrupted and a later
// resumption tries again.
bool Audio_IO_v3::start_hardware(const char* complaint) {
    const Refusal refusal = ioUnit ? ioUnit->startHardware() : Platform_Error{0, "There is no audio unit."};
    if (refusal) {
        m_log.error(complaint + refusal->description);
        return false;
    }
    hardwareStatus = HardwareStatus::running;
    return true;
}

} // namespace com::zentravox::soundbackend::ios
