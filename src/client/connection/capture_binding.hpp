#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "audio/capture/pre_process_base.hpp"
#include "audio/common/encode_base.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/own_client.hpp"

namespace com::zentravox::client {

/// The connection's registration on a capture device, with the pre-processor and the encoder that serve it. Several
/// connections may be registered on one device; `client_input_hardware` tells which of them captures.
///
/// Call it without the handler lock. The capture manager calls other connections while it changes a registration, so
/// that is done under the audio layer's locks alone.
class Capture_Binding {
public:
    Capture_Binding(Connection_State& state, Own_Client& own) : m_state(state), m_own(own) {}

    Error registerCaptureDevice(const std::string& mode, const std::string& device_id);
    Error unregisterCaptureDevice();

    /// @return `ok_0x0003` if the connection captures already.
    Error setActive();

    /// The same, under the device manager's lock.
    Error internalSetActive();
    void onCaptureDeviceClosed() { m_own.announce_hardware(CLIENT_INPUT_HARDWARE, false); }

    /// Has the encoder take the codec and quality that the own channel has by now.
    void follow_own_channel();

    Error getPreProcessorInfoValueFloat(std::string_view name, float& value) const;
    Error getPreProcessorConfigValue(std::string_view name, std::string& value) const;
    Error setPreProcessorConfigValue(std::string_view name, std::string_view value);
    Error setKeyPressedDuringChunk();
    Error getEncoderConfigValue(std::string_view name, std::string& value) const;

private:
    struct Codec_Choice {
        unsigned codec = CODEC_OPUS_VOICE;
        unsigned quality = audio::Encode_Base::highest_quality;
    };

    audio::I_Audio& layer() const { return m_state.services.audio; }
    Codec_Choice codec_of_own_channel() const;
    Error open(const std::string& mode, const std::string& device_id);
    void store(audio::PreProcessBase* pre_processor, audio::Encode_Base* encoder);
    bool is_echo_canceled() const;
    void pair_for_echo_cancellation();

    Connection_State& m_state;
    Own_Client& m_own;

    /// Keeps the two below alive; they belong to the capture manager.
    mutable std::recursive_mutex m_captureMutex;
    audio::PreProcessBase* m_pPreProcessor = nullptr;
    audio::Encode_Base* m_pEncoder = nullptr;
};

} // namespace com::zentravox::client
