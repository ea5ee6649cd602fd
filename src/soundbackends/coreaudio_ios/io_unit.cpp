/*
 * Sets up one audio unit for playback and capture, and moves blocks of samples between it and the
 * host. The constructor connects the handlers, asks each bus for 16-bit interleaved samples and
 * derives the frame sizes from the format that the bus settles on. Once the hardware runs, the I/O
 * thread calls `renderOutput` to fetch playback data and `captureInput` to deliver captured data.
 * Both leave the host out while their stream is misunderstood.
 */
#include "soundbackends/coreaudio_ios/io_unit.hpp"

#include <algorithm>
#include <span>

#include "base/apple/channel_labels.hpp"
#include "soundbackends/coreaudio_ios/session_setup.hpp"

namespace com::zentravox::soundbackend::ios {
namespace {

constexpr std::uint32_t stereo = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;

/// Room in the capture buffer for blocks that are longer than the session has announced.
constexpr double spare_seconds = 0.1;

// Gives 0 for a format that the host does not know, which makes `open_device` refuse the bus.
int bits_of(Common_Format format) {
    switch (format) {
        case Common_Format::int16: return 16;
        case Common_Format::float32:
        case Common_Format::int32: return 32;
        case Common_Format::float64: return 64;
        default: return 0;
    }
}

// Counts all channels as interleaved: two channels of 16 bits give 2 * 16 / 8 = 4 bytes.
std::size_t frame_bytes_of(const Audio_Format& format) {
    return std::size_t{format.channelCount} * bits_of(format.commonFormat) / 8;
}

} // namespace

Stream_Format stream_format_of(const Audio_Format& format) {
    return {static_cast<int>(format.channelCount), bits_of(format.commonFormat), static_cast<int>(format.sampleRate),
            format.channelCount == 2 ? stereo : SPEAKER_MONO};
}

std::uint32_t channelMaskForLayout(const std::optional<Channel_Layout>& layout, const Main_Thread_Log& log) {
    if (!layout) return 0;
    if (layout->tag == kAudioChannelLayoutTag_Mono) return SPEAKER_MONO;
    if (layout->tag != kAudioChannelLayoutTag_UseChannelDescriptions) return 0;
    // Only a layout that describes its channels gets this far. If the labels yield no mask, the
    // hint is logged and stereo is assumed.
    const auto mask = speakers_of_channels(layout->descriptions);
    if (!mask) log.info(no_speakers_assigned);
    return mask.value_or(stereo);
}

std::unique_ptr<IO_Unit> IO_Unit::createAudioUnit(bool software_voice_processing, const Host& host,
                                                  const Main_Thread_Log& log, const Stream_State& render,
                                                  const Stream_State& capture) {
    log.info(std::string("Setup Audio Unit with: ") + (software_voice_processing ? "VoiceProcessingIO" : "RemoteIO"));
    auto unit =
        platform().create_unit(software_voice_processing ? Unit_Subtype::voice_processing_io : Unit_Subtype::remote_io);
    if (const auto* refusal = std::get_if<Platform_Error>(&unit)) {
        log.error("Couldn't create audio unit: " + refusal->description);
        return nullptr;
    }
    return std::make_unique<IO_Unit>(std::get<0>(std::move(unit)), host, log, render, capture);
}

IO_Unit::IO_Unit(std::unique_ptr<Audio_Unit> unit, const Host& host, const Main_Thread_Log& log,
                 const Stream_State& render, const Stream_State& capture)
    : m_host(host), m_log(log), m_render(render), m_capture(capture), m_unit(std::move(unit)) {
    // Both handlers keep `this`, so the object must stay where it is. `m_unit` is the last member
    // and so is destroyed first, before the buffer that `captureInput` has filled.
    m_unit->setOutputProvider(std::bind_front(&IO_Unit::renderOutput, this));
    m_unit->setInputHandler(std::bind_front(&IO_Unit::captureInput, this));

    m_render_frame_bytes = frame_bytes_of(configureBus(DEVICETYPE_PLAYBACK));
    const Audio_Format captured = configureBus(DEVICETYPE_CAPTURE);
    m_capture_frame_bytes = frame_bytes_of(captured);
    m_capture_channels = captured.channelCount;
    // Allocated once, so that the I/O thread need not do it. For 16-bit mono at 48000 Hz and a
    // duration of 0.02 s, (0.02 + 0.1) * 48000 gives about 5760 frames, or 11520 bytes.
    const double capacity = (platform().session().IOBufferDuration() + spare_seconds) * captured.sampleRate;
    captureBuffer.resize(static_cast<std::size_t>(capacity) * m_capture_frame_bytes);

    m_unit->enable(DEVICETYPE_PLAYBACK);
    m_unit->enable(DEVICETYPE_CAPTURE);
    log_abilities(DEVICETYPE_CAPTURE);
    log_abilities(DEVICETYPE_PLAYBACK);
}

// A refusal is only logged. The bus then has some other format, and the constructor must size its
// frames by what is returned here, not by what was wanted.
Audio_Format IO_Unit::configureBus(Direction direction) {
    const auto channels = std::min<std::uint32_t>(format(direction).channelCount, most_channels);
    // There is no format without channels.
    if (channels > 0) {
        const Audio_Format wanted{Common_Format::int16, wanted_sample_rate, channels, true};
        if (const Refusal refusal = m_unit->setFormat(direction, wanted)) {
            m_log.error("Couldn't set format on target bus: " + refusal->description);
        }
    }
    return format(direction);
}

void IO_Unit::log_abilities(Direction direction) const {
    const auto word = [](bool value) { return value ? "true" : "false"; };
    const bool input = direction == DEVICETYPE_CAPTURE;
    m_log.info(std::string(input ? "canPerformInput: " : "canPerformOutput: ") + word(m_unit->canPerform(direction)) +
               (input ? ", isInputEnabled: " : ", isOutputEnabled: ") + word(m_unit->isEnabled(direction)));
}

OSStatus IO_Unit::renderOutput(Action_Flags& flags, std::uint32_t frames, AudioBufferList& buffers) {
    const AudioBuffer& buffer = buffers.mBuffers[0];
    if (buffers.mNumberBuffers == 0 || !buffer.mData) return noErr;
    const std::span block(static_cast<std::byte*>(buffer.mData), buffer.mDataByteSize);

    // The host writes interleaved frames, for which a bus that has refused our format may have no room.
    const bool serve = !m_render.misunderstood && frames * m_render_frame_bytes <= block.size();
    const std::uint32_t filled =
        serve ? m_host.get_playback_data(ios_device, m_render.context_id, block.data(), static_cast<int>(frames)) : 0;
    // Whatever the host has not filled becomes silence. With 480 frames of 2 bytes and 300 of them
    // filled, bytes 600 to 959 are zeroed. With none filled, the whole block is zeroed and also
    // flagged as silent.
    std::ranges::fill(block.subspan(filled * m_render_frame_bytes), std::byte{0});
    if (filled == 0) {
        flags |= output_is_silence;
    } else if (filled != frames) {
        m_log.info("kSamplesFilled: " + std::to_string(filled) + ", frameCount: " + std::to_string(frames));
    }
    return noErr;
}

void IO_Unit::captureInput(Action_Flags& flags, const AudioTimeStamp& time, std::uint32_t frames) {
    const std::size_t bytes = frames * m_capture_frame_bytes;
    // A longer block is dropped whole, since enlarging the buffer here would allocate on the I/O
    // thread.
    if (bytes > captureBuffer.size()) {
        m_log.error("Dropping a captured block of " + std::to_string(frames) + " frames");
        return;
    }
    // One buffer for all channels, as the samples are interleaved; it points into `captureBuffer`.
    AudioBufferList buffers{1, {{m_capture_channels, static_cast<UInt32>(bytes), captureBuffer.data()}}};
    if (const OSStatus status = m_unit->renderBlock(flags, time, frames, buffers)) {
        m_log.error("Couldn't render block. Error: " + std::to_string(status));
        return;
    }
    // Read back from the list, so that what `renderBlock` has left there counts. The block of a
    // misunderstood stream is fetched all the same, and just not passed on.
    void* const samples = buffers.mBuffers[0].mData;
    if (!samples || m_capture.misunderstood) return;
    m_host.process_capture_data(ios_device, {m_capture.context_id, samples, static_cast<std::int32_t>(frames)});
}

} // namespace com::zentravox::soundbackend::ios
