#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/dsp/speex_resampler.hpp"
#include "audio/playback/mix/sound_channel.hpp"
#include "audio/playback/mix/speaker_mapper.hpp"
#include "audio/playback/wave/ring_buffer.hpp"
#include "audio/playback/wave/wave_reader.hpp"

namespace com::zentravox::audio::playback {

/// One playing wave file, as a leaf of the mix tree. Its channel becomes active when the first samples are there.
///
/// A short file is read whole. Of a longer one four seconds are kept ahead, so that rendering only copies.
class Wave_Play_Data {
public:
    /// @param render_mutex  Guards the mix tree that the channel is to join.
    Wave_Play_Data(ASyncFileIOThread& io, std::string_view path, std::mutex& render_mutex, bool looping,
                   MonoSoundDestination mono_destination);

    // These take the render lock, or wait for a read that does. So does the destructor.
    Error initialize();
    void check_need_read_data();

    // These need it held.
    GenericComplexSoundChannelContent& channel() { return m_channel; }
    /// Has no effect before the wave has begun to play.
    void pause(bool paused);
    void set_3D(const ZVX_VECTOR& position) { m_channel.set3DPosition(position); }

    bool looping() const { return m_looping; }

    /// It has played to its end, or failed.
    bool finished() const { return m_finished; }

private:
    void init_callback(Error error);
    bool create_resampler();
    void schedule_read_data();
    bool has_room_for(std::uint32_t file_frames);
    void start_read(std::uint32_t frames, std::string_view step);
    void buffer_read_callback(Error error, std::span<const std::int16_t> samples);
    std::vector<std::int16_t> resample(std::span<const std::int16_t> samples);
    void begin_playing(std::span<const std::int16_t> samples, bool whole_file);
    std::size_t most_samples_from(std::uint64_t file_frames) const;
    void fail(const auto&... message);

    void fill_sound_channel_callback(Sound_Block& out);

    const bool m_looping;
    const MonoSoundDestination m_mono_destination;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_end_of_file = false; ///< The ring holds all that is left to play.

    /// Whoever sets this has the reader and the three members below, and a read hands them on to its completion.
    /// It stays set once there is nothing more to read.
    std::atomic<bool> m_is_reading = true;
    std::optional<Speex_Resampler> m_resampler;
    std::uint32_t m_read_position = 0; ///< In frames of the file.
    bool m_first_read = true;

    std::mutex& m_render_mutex;
    bool m_playing = false;
    GenericRingBuffer m_ring_buffer; ///< At the internal rate, in the file's channels.
    std::vector<std::int16_t> m_period;
    Speaker_Mapper m_speakers;
    GenericComplexSoundChannelContent m_channel;

    WaveReader m_reader; ///< Last, so that it is gone before anything that its callbacks use.
};

} // namespace com::zentravox::audio::playback
