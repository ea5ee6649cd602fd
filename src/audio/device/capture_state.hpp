#pragma once

#include <zentravox/soundbackend.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/backend/i_sound_backend.hpp"
#include "audio/capture/capture_process_sound_info.hpp"
#include "audio/device/mode_info_instance.hpp"
#include "audio/format/generic_channel_converter.hpp"
#include "audio/format/sound_buffer_converter.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// Copies a backend's blocks of one format as 16-bit samples. The width must be a supported one.
class Block_Reader {
public:
    Block_Reader(int channels, int bit_depth);

    /// Replaces the samples, and returns the frames: none for a block that is empty or malformed.
    int read(const zvxsoundbackend_captureParams& block, std::vector<std::int16_t>& samples) const;

private:
    const int m_channels;
    const std::unique_ptr<SoundBufferConverter> m_converter;
};

/// The echo reference that comes with a capture device's blocks while it is paired with a playback device.
class Echo_State {
public:
    /// As the association reported it.
    explicit Echo_State(const Device_Format& format);

    /// Adds an echo block, which may be null. One that belongs to another association is left out.
    void attach(const zvxsoundbackend_captureParams* echo, Capture_Process_Sound_Info& record) const;

private:
    const std::uint32_t m_echo_context;
    const std::uint32_t m_frequency;
    const std::uint32_t m_channels;
    const Block_Reader m_reader;
};

/// Turns what an open device captures into records of 16-bit mono or stereo, one block at a time.
class Capture_State {
public:
    using Receiver = std::function<void(std::unique_ptr<Capture_Process_Sound_Info>)>;

    /// The records name no device; that is left to the receiver.
    Capture_State(const ModeInfoInstance& instance, Receiver receiver);

    /// `internal_capture` for a block of another opening. Both pointers may be null.
    Error processSound(const zvxsoundbackend_captureParams& captured, const zvxsoundbackend_captureParams* echo,
                       const Echo_State* echo_state);

private:
    void read_downmixed(const zvxsoundbackend_captureParams& captured, Capture_Process_Sound_Info& record);

    const std::uint32_t m_context_id;
    const Receiver m_receiver;
    const Block_Reader m_reader;

    /// Both only for more than two channels.
    std::unique_ptr<GenericChannelConverter> m_channel_converter;
    std::vector<std::int16_t> m_all_channels;
};

} // namespace com::zentravox::audio
