#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "audio/capture/buffer_chunker.hpp"
#include "audio/capture/capture_edit_callback.hpp"
#include "audio/capture/capture_process_sound_info.hpp"
#include "audio/capture/pre_process_base.hpp"
#include "audio/capture/throttled_logging.hpp"
#include "audio/common/connection_audio.hpp"
#include "audio/dsp/audio_buffer.hpp"
#include "audio/dsp/sample_rate_converter.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// Receives the blocks of the device that a connection captures from. It is used under `SoundProcessLock` only.
class Capture_Base {
public:
    virtual ~Capture_Base() = default;

    virtual void process_sound(const Capture_Process_Sound_Info& info) = 0;
};

/// Cuts a device's sound and its echo reference into 10 ms chunks, lets the host edit the sound, and feeds both to the
/// pre-processor together with the connection's verdict on each chunk.
class Generic_Capture final : public Capture_Base {
public:
    /// Sets `error` for a format that cannot be processed; such an object ignores its blocks.
    Generic_Capture(Capture_Edit_Callback raw_edit_callback, I_Sample_Rate_Converter& converter,
                    PreProcessBase& pre_processor, I_Connection_Audio& connection, std::uint32_t rate,
                    std::uint32_t channels, Error& error);
    Generic_Capture(const Generic_Capture&) = delete;
    Generic_Capture& operator=(const Generic_Capture&) = delete;

    /// Ends a running transmission.
    ~Generic_Capture() override;

    void process_sound(const Capture_Process_Sound_Info& info) override;

private:
    using Samples = Buffer_Chunker::Samples;

    /// One of the two streams, with the chunker for its format; there is none while the format is unusable.
    struct Stream {
        std::uint32_t rate = 0;
        std::uint32_t channels = 0;
        std::optional<Buffer_Chunker> chunker;
        std::unique_ptr<I_Audio_Buffer> buffer;

        void rebuild_chunker(Buffer_Chunker::Chunk_Callback on_chunk);
        void feed(Samples block);
        void load(Samples chunk);
    };

    Error check_device_format() const;
    void follow_echo_format(const Capture_Process_Sound_Info& info);
    void process_capture(Samples chunk);
    void process_loopback(Samples chunk);
    /// Returns the audio processor's code.
    int cancel_echo_of(Samples chunk);
    bool resample_for_host();
    /// Returns the host's flags.
    int let_host_edit();

    const Capture_Edit_Callback m_raw_edit_callback;
    I_Sample_Rate_Converter& m_converter;
    PreProcessBase& m_pre_processor;
    I_Connection_Audio& m_connection;
    Stream m_capture;
    Stream m_echo;
    Throttled_Logging m_logging;
};

} // namespace com::zentravox::audio
