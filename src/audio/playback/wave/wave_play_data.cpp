/*
 * Streams a wave file from the reader's worker thread to the render callback through a ring
 * buffer. The first read fills a new ring and activates the channel; after that, a completed read
 * starts the next until the ring lacks room, and check_need_read_data() sets the chain going
 * again. The flag m_is_reading passes the reading side from one thread to another, while the
 * render mutex guards the ring. Resampling happens before the ring, so rendering copies samples
 * that are already at the internal rate.
 */
#include "audio/playback/wave/wave_play_data.hpp"

#include <algorithm>
#include <utility>

#include "log/log.hpp"

namespace com::zentravox::audio::playback {
namespace {

constexpr Log_Channel logger{playback_log_channel};

constexpr std::uint32_t seconds_ahead = 4;

/// Depending on its phase, the resampler makes a little more of some input than the ratio of the rates says.
constexpr std::uint64_t resampler_slack_frames = 4;

Byte_View bytes_in(std::span<const std::int16_t> samples) {
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()};
}

Byte_Span writable_bytes_in(std::span<std::int16_t> samples) {
    return {reinterpret_cast<std::uint8_t*>(samples.data()), samples.size_bytes()};
}

} // namespace

Wave_Play_Data::Wave_Play_Data(ASyncFileIOThread& io, std::string_view path, std::mutex& render_mutex, bool looping,
                               MonoSoundDestination mono_destination)
    : m_looping(looping),
      m_mono_destination(mono_destination),
      m_render_mutex(render_mutex),
      m_channel([this](Sound_Block& out, const Render_Pass&) { fill_sound_channel_callback(out); }),
      m_reader(io, path) {}

// Failures occur while m_is_reading is set, and it is left so: check_need_read_data() then starts
// nothing more.
void Wave_Play_Data::fail(const auto&... message) {
    logger.error(message...);
    m_finished = true;
}

Error Wave_Play_Data::initialize() {
    // An error returned here comes without a callback and does not set m_finished, so the caller
    // has to act on it.
    return m_reader.initialize([this](Error error) { init_callback(error); });
}

void Wave_Play_Data::init_callback(Error error) {
    if (error) return fail("Wave_Play_Data::initCallback received error ", error.code());
    if (!create_resampler()) return;
    start_read(std::min(m_reader.frame_count(), seconds_ahead * m_reader.format().m_SampleRate), "initCallback");
}

bool Wave_Play_Data::create_resampler() {
    const Wave_Format& format = m_reader.format();
    // Without a resampler, the samples go to the ring as the reader delivers them.
    if (format.m_SampleRate == internal_sample_rate) return true;
    int error = 0;
    m_resampler.emplace(format.m_FormatChannels, format.m_SampleRate, internal_sample_rate, playback_resampler_quality,
                        error);
    if (error != 0) fail("speex_resampler_init in Wave_Play_Data::initCallback failed with ", error);
    return error == 0;
}

void Wave_Play_Data::check_need_read_data() {
    // The exchange lets one caller in. The flag starts out set, so calls made before the first
    // read is done have no effect.
    if (!m_is_reading.exchange(true)) schedule_read_data();
}

/// Reads the next second of the file if the ring has room for it.
void Wave_Play_Data::schedule_read_data() {
    if (m_read_position == m_reader.frame_count()) {
        if (!m_looping) {
            // The last samples are in the ring by now, so once this is set an empty ring means the
            // end and not a late read. m_is_reading stays set, as nothing is left to read.
            m_end_of_file = true;
            return;
        }
        m_read_position = 0;
    }
    const std::uint32_t frames = std::min(m_reader.frame_count() - m_read_position, m_reader.format().m_SampleRate);
    if (has_room_for(frames)) {
        start_read(frames, "schedule_read_data");
    } else {
        // This gives up m_read_position and the resampler, so nothing after it may touch them:
        // another thread may already have taken over.
        m_is_reading = false;
    }
}

bool Wave_Play_Data::has_room_for(std::uint32_t file_frames) {
    // The answer still holds after the lock is released. Rendering can only add free space, and
    // the one writer is the chain of reads that is asking.
    const std::lock_guard lock(m_render_mutex);
    return m_ring_buffer.free_space() >= most_samples_from(file_frames) * sizeof(std::int16_t);
}

std::size_t Wave_Play_Data::most_samples_from(std::uint64_t file_frames) const {
    const Wave_Format& format = m_reader.format();
    // A stereo file at half the internal rate needs room for (1000 * 2 + 4) * 2 = 4008 samples per
    // 1000 frames. The 64-bit parameter keeps the product from overflowing.
    return (file_frames * internal_sample_rate / format.m_SampleRate + resampler_slack_frames) *
           format.m_FormatChannels;
}

void Wave_Play_Data::start_read(std::uint32_t frames, std::string_view step) {
    // The position moves on before the read starts, because the completion may run on its thread
    // before readSamples() returns, and it looks at the position.
    const std::uint32_t first_frame = std::exchange(m_read_position, m_read_position + frames);
    const Error error = m_reader.readSamples(
        first_frame, frames, [this](Error result, auto samples) { buffer_read_callback(result, samples); });
    if (error) fail("readSamples in Wave_Play_Data::", step, " failed with ", error.code());
}

void Wave_Play_Data::buffer_read_callback(Error error, std::span<const std::int16_t> samples) {
    ZVX_ASSERT(m_is_reading.load(), playback_log_channel);
    if (error) return fail("Wave_Play_Data::buffer_read_callback received error ", error.code());

    std::vector<std::int16_t> resampled;
    // The vector is declared outside this statement because the span points into it until the
    // samples have been copied to the ring.
    if (m_resampler && !samples.empty()) samples = resampled = resample(samples);

    if (std::exchange(m_first_read, false)) {
        const bool whole_file = m_read_position == m_reader.frame_count();
        begin_playing(samples, whole_file);
        // A short file needs no second read: its ring either repeats or plays out. m_is_reading
        // stays set.
        if (whole_file) return;
    } else {
        const std::lock_guard lock(m_render_mutex);
        m_ring_buffer.write(bytes_in(samples));
    }
    schedule_read_data();
}

std::vector<std::int16_t> Wave_Play_Data::resample(std::span<const std::int16_t> samples) {
    const std::uint32_t channels = m_reader.format().m_FormatChannels;
    auto consumed = static_cast<std::uint32_t>(samples.size() / channels);
    std::vector<std::int16_t> resampled(most_samples_from(consumed));
    auto produced = static_cast<std::uint32_t>(resampled.size() / channels);
    if (m_resampler->process_interleaved_int(samples.data(), &consumed, resampled.data(), &produced) != 0) {
        logger.critical(
            "Error during speex_resampler_process_interleaved_int in ::Wave_Play_Data::buffer_read_callback");
    }
    // The resampler counts in frames per channel and puts the number it made into produced, so
    // this cuts off the unused slack.
    resampled.resize(std::size_t{produced} * channels);
    return resampled;
}

void Wave_Play_Data::begin_playing(std::span<const std::int16_t> samples, bool whole_file) {
    if (samples.empty()) {
        m_finished = true;
        return;
    }
    // The ring is filled before it is put in place, so that no render waits for the copy.
    GenericRingBuffer ring(most_samples_from(m_read_position) * sizeof(std::int16_t));
    ring.write(bytes_in(samples));
    if (whole_file && m_looping) ring.setReadonly();

    const std::lock_guard lock(m_render_mutex);
    m_ring_buffer = std::move(ring);
    m_end_of_file = whole_file && !m_looping;
    m_playing = true;
    m_channel.setActive(true);
}

void Wave_Play_Data::pause(bool paused) {
    // Without this test, unpausing too early would activate a channel that has no ring yet.
    if (m_playing) m_channel.setActive(!paused);
}

void Wave_Play_Data::fill_sound_channel_callback(Sound_Block& out) {
    const Wave_Format& format = m_reader.format();
    const std::span period = scratch(m_period, static_cast<std::size_t>(out.frames()) * format.m_FormatChannels);

    // A loop that is shorter than the period goes round more than once.
    Byte_Span missing = writable_bytes_in(period);
    // With 300 frames in a repeating ring and a period of 1024, the passes copy 300, 300, 300 and
    // 124. An ordinary ring shrinks to zero instead, which ends the loop, and the remainder
    // becomes silence.
    while (const std::size_t count = std::min(missing.size(), m_ring_buffer.size())) {
        m_ring_buffer.read(missing.first(count));
        missing = missing.subspan(count);
    }
    std::ranges::fill(missing, 0);
    if (m_end_of_file && m_ring_buffer.size() == 0) m_finished = true;

    m_speakers.convert(period, format.m_ChannelMask, m_mono_destination, out);
}

} // namespace com::zentravox::audio::playback
