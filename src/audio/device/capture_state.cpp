/*
 * Turns blocks of recorded sound from a backend into records of 16-bit samples, and passes each
 * record on to a receiver. Block_Reader changes the bit depth but keeps the channels;
 * Capture_State then mixes more than two channels down to stereo, while mono and stereo stay as
 * they are. An Echo_State, if given, adds its block to the same record, so that both travel
 * together.
 */
#include "audio/device/capture_state.hpp"

#include <cstring>
#include <utility>

#include "audio/format/samples.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {

Block_Reader::Block_Reader(int channels, int bit_depth)
    : m_channels(channels),
      m_converter(bit_depth == internal_bit_depth
                      ? nullptr
                      : SoundBufferConverter::getConverter(bit_depth, channels, internal_bit_depth, channels)) {}

int Block_Reader::read(const zvxsoundbackend_captureParams& block, std::vector<std::int16_t>& samples) const {
    // A block without a buffer, or with a count of zero or less, is read as no frames and empties
    // the samples.
    const int frames = block.sampleBuffer && block.sampleCount > 0 ? block.sampleCount : 0;
    samples.resize(static_cast<std::size_t>(frames) * m_channels);
    if (m_converter) {
        m_converter->convert(block.sampleBuffer, samples.data(), frames);
    } else if (frames != 0) {
        // 480 frames of 2 channels make 960 samples, or 1920 bytes. The check above keeps a null
        // buffer away from memcpy.
        std::memcpy(samples.data(), block.sampleBuffer, samples.size() * sizeof(std::int16_t));
    }
    return frames;
}

Echo_State::Echo_State(const Device_Format& format)
    : m_echo_context(format.channelMask),
      m_frequency(format.samplesPerSecond),
      m_channels(format.channels),
      m_reader(format.channels, format.bitsPerSample) {}

void Echo_State::attach(const zvxsoundbackend_captureParams* echo, Capture_Process_Sound_Info& record) const {
    if (echo && echo->contextId != m_echo_context) return;
    // Set even without an echo block; the sample rate is set only along with samples.
    record.echo_channels = m_channels;
    if (!echo) return;
    std::vector<std::int16_t> samples;
    record.echo_frame_count = m_reader.read(*echo, samples);
    if (samples.empty()) return;
    record.echo_samples = std::move(samples);
    record.echo_sample_rate = m_frequency;
}

Capture_State::Capture_State(const ModeInfoInstance& instance, Receiver receiver)
    : m_context_id(instance.m_context_id),
      m_receiver(std::move(receiver)),
      m_reader(instance.channels(), instance.m_bit_depth) {
    if (instance.channels() > 2) {
        m_channel_converter = GenericChannelConverter::create(instance.m_channel_mask, stereo_mask,
                                                              GenericChannelConverter::ExpandMode::Default);
    }
}

Error Capture_State::processSound(const zvxsoundbackend_captureParams& captured,
                                  const zvxsoundbackend_captureParams* echo, const Echo_State* echo_state) {
    // A block of another context never reaches the receiver. An empty block of this one does, as a
    // record with no frames.
    if (captured.contextId != m_context_id) return Error::internal_capture;
    auto record = std::make_unique<Capture_Process_Sound_Info>();
    if (m_channel_converter) {
        read_downmixed(captured, *record);
    } else {
        record->frame_count = m_reader.read(captured, record->samples);
    }
    if (echo_state) echo_state->attach(echo, *record);
    m_receiver(std::move(record));
    return Error::ok;
}

void Capture_State::read_downmixed(const zvxsoundbackend_captureParams& captured, Capture_Process_Sound_Info& record) {
    // The member keeps its memory between calls, so calls on one Capture_State must not overlap.
    // 480 frames of 6 channels fill it with 2880 samples, which become 960 in the record.
    record.frame_count = m_reader.read(captured, m_all_channels);
    record.samples.resize(static_cast<std::size_t>(record.frame_count) * 2);
    std::uint32_t fill_mask = 0;
    if (!m_channel_converter->convert(m_all_channels, record.samples, fill_mask)) {
        Log_Channel{}.error("Error up- or downmixing channels");
    }
}

} // namespace com::zentravox::audio
