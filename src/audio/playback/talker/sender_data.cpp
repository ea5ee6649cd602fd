#include "audio/playback/talker/sender_data.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace com::zentravox::audio::playback {
namespace {

constexpr Log_Channel logger{playback_log_channel};

constexpr int stereo = 2;
constexpr int min_prebuffer_ms = 30;
constexpr int samples_per_ms = internal_sample_rate / 1000;
constexpr int usual_period_frames = 2048;
constexpr int max_reasonable_frames = 81920;

/// A talker who sends no end marker has ended after this many periods without voice.
constexpr int silent_periods_to_end = 6;
constexpr std::uint64_t recent_periods = (1 << silent_periods_to_end) - 1;

void expand_to_stereo(std::int16_t* samples, int frames) {
    for (int frame = frames - 1; frame >= 0; --frame) {
        samples[stereo * frame] = samples[stereo * frame + 1] = samples[frame];
    }
}

} // namespace

/// Gathers one period of voice. It is mono unless some part of it is stereo.
class Sender_Data::Voice_Writer {
public:
    Voice_Writer(std::vector<std::int16_t>& buffer, int frames)
        : m_buffer(scratch(buffer, static_cast<std::size_t>(frames) * stereo)), m_frames(frames) {}

    int missing_frames() const { return m_frames - m_written; }
    int channels() const { return m_channels; }
    std::span<std::int16_t> samples() const { return m_buffer.first(static_cast<std::size_t>(m_written) * m_channels); }

    void append_silence(int frames) {
        std::fill_n(end(), frames * m_channels, 0);
        m_written += frames;
    }

    void append_from(Sample_Buffer_Data& source) {
        if (source.channels() > m_channels) {
            expand_to_stereo(m_buffer.data(), m_written);
            m_channels = stereo;
        }
        const int frames = source.get(end(), missing_frames());
        if (source.channels() < m_channels) expand_to_stereo(end(), frames);
        m_written += frames;
    }

private:
    std::int16_t* end() const { return m_buffer.data() + samples().size(); }

    const std::span<std::int16_t> m_buffer;
    const int m_frames;
    int m_written = 0;
    int m_channels = 1;
};

Sender_Data::Sender_Data(const Talker_Context& context, New_Sender sender, float volume,
                         std::shared_ptr<Talker_Gain> gain)
    : m_context(context),
      m_talker_key(sender.key),
      m_decoder(std::move(sender.decoder)),
      m_gain(std::move(gain)),
      m_prebuffer_samples(std::max(sender.buffer_ms, min_prebuffer_ms) * samples_per_ms),
      m_voice(usual_period_frames * stereo),
      m_channel([this](Sound_Block& out, const Render_Pass& pass) { fill_buffer(out, pass); }) {
    ZVX_ASSERT(m_decoder != nullptr, playback_log_channel);
    m_channel.setVolume(volume, true);
}

void Sender_Data::trigger_stopped_talking(I_Connection_Audio& connection) const {
    connection.clientStoppedTalking(client_of(m_talker_key), is_whisper(m_talker_key));
}

void Sender_Data::fill_buffer(Sound_Block& out, const Render_Pass& pass) {
    if (m_finished) return;

    Voice_Writer voice(m_voice, out.frames());
    m_finished = fill_buffer_2(voice, std::min(out.channels(), stereo));
    if (m_finished) m_channel.scheduleDeactivate();
    pass.call_host(m_mix_sound_data_func, voice.samples(), voice.channels());
    do_channel_conversion(voice, out);
}

/// Fills the period. True if it is the talker's last, and the decoder has been removed.
bool Sender_Data::fill_buffer_2(Voice_Writer& voice, int channels) {
    if (keep_prebuffering(voice.missing_frames())) {
        voice.append_silence(voice.missing_frames());
        return false;
    }
    return pull_voice(voice, channels) && m_context.decoders.removeClientIfEmpty(m_context.connection_id, m_talker_key);
}

void Sender_Data::do_channel_conversion(const Voice_Writer& voice, Sound_Block& out) {
    m_speakers.convert(voice.samples(), voice.channels() == stereo ? stereo_mask : mono_mask,
                       m_context.mono_destination, out);
}

/// True while the talker is to stay silent: until enough voice waits, but no longer than that voice would last.
bool Sender_Data::keep_prebuffering(int frames) {
    if (m_prebuffer_samples == 0) return false;
    const int spare_units = m_decoder->getUnitsInJitter() - DecodeBase::getUnitsPerPacket();
    const bool enough = spare_units * (internal_sample_rate / DecodeBase::getTickSpeed()) >= m_prebuffer_samples;
    m_prebuffer_waited += frames;
    if (enough || m_prebuffer_waited >= m_prebuffer_samples) m_prebuffer_samples = 0;
    return !enough;
}

/// Completes the period. True if the talker seems to have ended.
bool Sender_Data::pull_voice(Voice_Writer& voice, int channels) {
    if (const int frames = voice.missing_frames(); frames > max_reasonable_frames) {
        logger.warning("fillbuffer asked for more frames than is reasonable (", frames, " vs ", max_reasonable_frames,
                       ")");
        voice.append_silence(frames - max_reasonable_frames);
    }
    bool ended = false;
    while (voice.missing_frames() > 0) {
        if (m_sample_buffer.empty()) ended = load_next_period(channels);
        voice.append_from(m_sample_buffer);
    }
    return ended;
}

/// True if nothing is likely to follow it.
bool Sender_Data::load_next_period(int channels) {
    const Decoded_Period period = m_decoder->getDecodedData(channels);
    ZVX_ASSERT(!period.samples.empty(), playback_log_channel);
    if (period.channels == 1) {
        m_gain->process(period.samples, period.sample_rate, m_context.gain_mode(), period.interpolated);
    }
    m_sample_buffer.set(period.samples, period.channels, period.sample_rate, internal_sample_rate);

    m_voice_history = m_voice_history << 1 | !period.interpolated;
    return period.jitterEmpty && (period.endOfTransmission || (m_voice_history & recent_periods) == 0);
}

} // namespace com::zentravox::audio::playback
