/*
 * Takes a device's blocks through `process_sound` and cuts the microphone and the echo reference
 * into 10 ms chunks, each stream with its own chunker. The chunkers call back into
 * `process_capture` and `process_loopback`, which load a chunk into the stream's buffer and pass
 * it to the pre-processor. On the way, a microphone chunk gets the connection's verdict and, if
 * there is a callback, the host's edit. The microphone's format is fixed at construction, while
 * that of the echo reference may change with a block.
 */
#include "audio/capture/generic_capture.hpp"

#include <utility>

#include "audio/capture/voice_block.hpp"
#include "audio/dsp/block_format.hpp"
#include "log/log.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Log_Channel logger{"GenericCap"};

/// 200 ms at 48 kHz.
constexpr std::size_t chunker_frames = 9600;

} // namespace

// The old chunker goes first, so an unusable format leaves none and `feed` then ignores its
// blocks. For 48 kHz stereo the sizes are 2 * 9600 = 19200 samples of room and 2 * 480 = 960
// samples a chunk.
void Generic_Capture::Stream::rebuild_chunker(Buffer_Chunker::Chunk_Callback on_chunk) {
    chunker.reset();
    if (!is_processable_rate(rate) || channels == 0 || channels > max_buffer_channels) return;
    chunker.emplace(channels * chunker_frames, channels * block_frames(rate), std::move(on_chunk));
}

// A chunker exists only for a nonzero channel count, so the remainder never divides by zero. With
// two channels, a block of 961 samples is fed as 960.
void Generic_Capture::Stream::feed(Samples block) {
    // A block queued before the format changed may end within a frame, which would swap the channels for good.
    if (chunker) chunker->chunk(block.first(block.size() - block.size() % channels));
}

void Generic_Capture::Stream::load(Samples chunk) {
    buffer->copy_from(chunk, static_cast<std::uint16_t>(channels), Sample_Layout::interleaved, all_channels);
}

// The chunkers' callbacks hold `this`, so the object must not be copied or moved. The echo stream
// starts with rate and channels 0 and gets its chunker once a block names a format.
Generic_Capture::Generic_Capture(Capture_Edit_Callback raw_edit_callback, I_Sample_Rate_Converter& converter,
                                 PreProcessBase& pre_processor, I_Connection_Audio& connection, std::uint32_t rate,
                                 std::uint32_t channels, Error& error)
    : m_raw_edit_callback(raw_edit_callback),
      m_converter(converter),
      m_pre_processor(pre_processor),
      m_connection(connection),
      m_capture{.rate = rate, .channels = channels, .buffer = Audio_Buffer_Factory::create_audio_buffer(false)},
      m_echo{.buffer = Audio_Buffer_Factory::create_audio_buffer(true)} {
    error = check_device_format();
    if (!error) m_capture.rebuild_chunker([this](Samples chunk) { process_capture(chunk); });
}

// The null buffer ends the talking. The pre-processor and what it uses must therefore still exist
// when this object is destroyed.
Generic_Capture::~Generic_Capture() {
    m_pre_processor.process_dsp(nullptr, m_capture.rate, {});
}

Error Generic_Capture::check_device_format() const {
    const Log_Channel log = logger.with_id(m_connection.getSCBodyID());
    if (m_capture.channels < 1 || m_capture.channels > Voice_Block::max_channels) {
        log.error("Invalid channel count for capture ", m_capture.channels);
        return Error::internal_capture;
    }
    if (!is_processable_rate(m_capture.rate)) {
        log.error("Invalid sample rate for capture ", m_capture.rate);
        return Error::internal_capture;
    }
    return Error::ok;
}

void Generic_Capture::process_sound(const Capture_Process_Sound_Info& info) {
    follow_echo_format(info);
    m_logging.inc_loop();
    // The canceller must have heard the loudspeaker before it gets the microphone.
    if (m_pre_processor.isEchoCanceled() && info.echo_samples && info.echo_frame_count > 0) {
        m_echo.feed(*info.echo_samples);
    }
    m_capture.feed(info.samples);
}

// A 0 keeps the value known so far: after 48000 Hz and 2 channels, a block with 0 and 1 gives
// 48000 Hz mono. Rebuilding drops the samples that wait in the old chunker, so it happens only on
// a real change.
void Generic_Capture::follow_echo_format(const Capture_Process_Sound_Info& info) {
    const std::uint32_t rate = info.echo_sample_rate != 0 ? info.echo_sample_rate : m_echo.rate;
    const std::uint32_t channels = info.echo_channels != 0 ? info.echo_channels : m_echo.channels;
    if (rate == m_echo.rate && channels == m_echo.channels) return;
    m_echo.rate = rate;
    m_echo.channels = channels;
    m_echo.rebuild_chunker([this](Samples chunk) { process_loopback(chunk); });
}

void Generic_Capture::process_capture(Samples chunk) {
    if (chunk.empty()) return;
    // The talk status is still that of the chunk before, since this chunk reaches `process_dsp`
    // only below.
    auto state = m_connection.should_generate_voice_data(m_pre_processor.talk_status() == TALK_STATUS_TALKING);
    m_capture.load(chunk);
    std::uint32_t rate = m_capture.rate;
    if (m_raw_edit_callback && resample_for_host()) {
        rate = processing_rate;
        // Withholding stops only the sending; the pre-processor still gets the chunk.
        if (let_host_edit() & raw_edit_withhold) state.send_voice = false;
    }
    m_pre_processor.process_dsp(m_capture.buffer.get(), rate, state);
}

void Generic_Capture::process_loopback(Samples chunk) {
    if (chunk.empty()) return;
    if (const int error = cancel_echo_of(chunk)) {
        m_logging.log("loopback", concat("Error in loopback processing: ", error), LogLevel_ERROR);
    }
}

int Generic_Capture::cancel_echo_of(Samples chunk) {
    // A mono reference goes to the canceller as the device gave it, with no round trip through floats.
    if (m_echo.channels == 1) return m_pre_processor.process_loopback(chunk, m_echo.rate);
    m_echo.load(chunk);
    return m_pre_processor.process_loopback(m_echo.buffer.get(), m_echo.rate);
}

bool Generic_Capture::resample_for_host() {
    if (m_converter.initialize_if_needed(block_frames(m_capture.rate), processing_frames, m_capture.channels) != 0) {
        m_logging.log("initialize", "Capture Resampler: Could not initialize", LogLevel_ERROR);
        return false;
    }
    // The result counts the samples of all channels: stereo must give 2 * 480 = 960.
    if (m_converter.resample(m_capture.buffer.get()) != m_capture.channels * processing_frames) {
        m_logging.log("resample", "Capture Resampler: Invalid buffer size result", LogLevel_ERROR);
        return false;
    }
    return true;
}

// The host edits a copy in 16-bit samples, which is then loaded back into the buffer. This must
// follow `resample_for_host`, because the host is given blocks at the processing rate.
int Generic_Capture::let_host_edit() {
    Voice_Block block(*m_capture.buffer);
    const int edited = block.offer_to(m_raw_edit_callback, m_connection.getSCBodyID(), 0);
    m_capture.load(block.samples());
    return edited;
}

} // namespace com::zentravox::audio
