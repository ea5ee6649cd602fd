#include "client/connection/capture_binding.hpp"

#include "audio/capture/capture_manager.hpp"
#include "audio/device/audio.hpp"
#include "audio/device/sound_device_manager.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "client/connection/device_retry.hpp"

namespace com::zentravox::client {
namespace {

using Device_Lock = audio::Sound_Device_Manager::Lock;
using Processing_Lock = audio::Capture_Manager::SoundProcessLock;

} // namespace

Error Capture_Binding::registerCaptureDevice(const std::string& mode, const std::string& device_id) {
    return open_patiently([&] { return open(mode, device_id); });
}

Error Capture_Binding::open(const std::string& mode, const std::string& device_id) {
    const Device_Lock devices(&layer().sound_device_manager());
    const Processing_Lock processing(&layer().capture_manager());
    const auto [codec, quality] = codec_of_own_channel();
    audio::PreProcessBase* pre_processor = nullptr;
    audio::Encode_Base* encoder = nullptr;
    if (auto error = layer().sound_device_manager().openCaptureDevice(pre_processor, encoder, &m_state.audio_face,
                                                                      codec, quality, mode, device_id)) {
        return error;
    }
    store(pre_processor, encoder);
    m_own.announce_hardware(CLIENT_INPUT_HARDWARE, true);
    return Error::ok;
}

Error Capture_Binding::unregisterCaptureDevice() {
    {
        const Device_Lock devices(&layer().sound_device_manager());
        const Processing_Lock processing(&layer().capture_manager());
        store(nullptr, nullptr);
        layer().sound_device_manager().closeCaptureDevice(&m_state.audio_face);
        if (m_own.has_hardware(CLIENT_INPUT_HARDWARE)) m_own.announce_hardware(CLIENT_INPUT_HARDWARE, false);
    }
    return layer().sound_device_manager().waitForClosedDevices();
}

void Capture_Binding::store(audio::PreProcessBase* pre_processor, audio::Encode_Base* encoder) {
    const std::lock_guard lock(m_captureMutex);
    m_pPreProcessor = pre_processor;
    m_pEncoder = encoder;
}

Capture_Binding::Codec_Choice Capture_Binding::codec_of_own_channel() const {
    const auto lock = m_state.lock();
    const Channel* channel = m_state.channel(m_state.m_channelID);
    if (!channel) return {};
    return {channel->getVariableAsUInt(CHANNEL_CODEC), channel->getVariableAsUInt(CHANNEL_CODEC_QUALITY)};
}

void Capture_Binding::follow_own_channel() {
    const Processing_Lock processing(&layer().capture_manager());
    const auto [codec, quality] = codec_of_own_channel();
    const std::lock_guard lock(m_captureMutex);
    if (m_pEncoder) layer().capture_manager().switchCodec(&m_state.audio_face, codec, quality, m_pEncoder);
}

Error Capture_Binding::setActive() {
    const Device_Lock devices(&layer().sound_device_manager());
    return internalSetActive();
}

Error Capture_Binding::internalSetActive() {
    const Processing_Lock processing(&layer().capture_manager());
    if (m_own.has_hardware(CLIENT_INPUT_HARDWARE)) return Error::ok_0x0003;
    if (auto error = layer().capture_manager().setActive(&m_state.audio_face)) return error;
    pair_for_echo_cancellation();
    m_own.announce_hardware(CLIENT_INPUT_HARDWARE, true);
    return Error::ok;
}

bool Capture_Binding::is_echo_canceled() const {
    const std::lock_guard lock(m_captureMutex);
    return m_pPreProcessor && m_pPreProcessor->isEchoCanceled();
}

/// Under the device manager's lock. Only a playback device of the same backend can be the echo's reference.
void Capture_Binding::pair_for_echo_cancellation() {
    const auto capture = layer().capture_manager().get_current_device(&m_state.audio_face);
    if (capture.error || capture.device_ident.device_id.empty()) return;
    const auto playback = layer().playback_manager().get_current_device(&m_state.audio_face);
    const auto& [mode, device_id] = capture.device_ident;
    const bool paired = is_echo_canceled() && !playback.error && playback.device_ident.mode == mode;
    layer().sound_device_manager().associateAECDevice(mode, device_id, paired ? playback.device_ident.device_id : "");
}

Error Capture_Binding::getPreProcessorInfoValueFloat(std::string_view name, float& value) const {
    const std::lock_guard lock(m_captureMutex);
    return m_pPreProcessor ? m_pPreProcessor->getInfoValueFloat(name, value) : Error::preprocessor_disabled;
}

Error Capture_Binding::getPreProcessorConfigValue(std::string_view name, std::string& value) const {
    const std::lock_guard lock(m_captureMutex);
    return m_pPreProcessor ? m_pPreProcessor->getConfigValue(name, value) : Error::preprocessor_disabled;
}

Error Capture_Binding::setPreProcessorConfigValue(std::string_view name, std::string_view value) {
    std::unique_lock lock(m_captureMutex);
    if (!m_pPreProcessor) return Error::preprocessor_disabled;
    const bool was_canceled = is_echo_canceled();
    const Error error = m_pPreProcessor->setConfigValue(name, value);
    const bool switched = (name == "aec" || name == "echo_canceling") && is_echo_canceled() != was_canceled;
    lock.unlock();

    if (switched) {
        const Device_Lock devices(&layer().sound_device_manager());
        pair_for_echo_cancellation();
    }
    return error;
}

Error Capture_Binding::setKeyPressedDuringChunk() {
    const std::lock_guard lock(m_captureMutex);
    if (!m_pPreProcessor) return Error::no_capture_device_available;
    m_pPreProcessor->setKeyPressedDuringChunk();
    return Error::ok;
}

Error Capture_Binding::getEncoderConfigValue(std::string_view name, std::string& value) const {
    const std::lock_guard lock(m_captureMutex);
    return m_pEncoder ? m_pEncoder->getConfigValue(name, value) : Error::no_capture_device_available;
}

} // namespace com::zentravox::client
