#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <zentravox/types.h>

#include "audio/common/connection_audio.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

class Encode_Base;
class I_Audio_Buffer;

/// Turns one connection's captured blocks into its voice frames, and decides when its user talks.
///
/// Any thread may use the settings, the measurements and the talk status. The rest runs under `SoundProcessLock`.
class PreProcessBase {
public:
    virtual ~PreProcessBase() = default;

    /// Reads a measurement: "decibel_last_period".
    virtual Error getInfoValueFloat(std::string_view name, float& value) const = 0;

    /// The settings by name; see `Pre_Process_Settings`. A change takes effect with the next block.
    virtual Error getConfigValue(std::string_view name, std::string& value) const = 0;
    virtual Error setConfigValue(std::string_view name, std::string_view value) = 0;

    virtual bool isEchoCanceled() const = 0;
    virtual TalkStatus talk_status() const = 0;

    /// Helps the typing suppression with the block that is being captured.
    virtual void setKeyPressedDuringChunk() = 0;

    /// Changes to another encoder and its rate. Sound that has not been sent yet is dropped.
    virtual void updateSampleRateAndEncoder(Encode_Base& encoder) = 0;

    /// The encoder's.
    virtual std::uint32_t sample_rate() const = 0;
    virtual int num_encoder_channels() const = 0;

    /// Processes 10 ms of mono or stereo sound, and returns whether the user talks after it.
    /// A null buffer says that the capture ends, and the talking with it.
    virtual bool process_dsp(I_Audio_Buffer* buffer, std::uint32_t rate, const Voice_Generation_State& state) = 0;

    /// Takes 10 ms of the echo reference. Returns the audio processor's code, 0 on success.
    virtual int process_loopback(I_Audio_Buffer* buffer, std::uint32_t rate) = 0;

    /// The same for a mono echo reference, as the device gave it.
    virtual int process_loopback(std::span<const std::int16_t> block, std::uint32_t rate) = 0;
};

} // namespace com::zentravox::audio
