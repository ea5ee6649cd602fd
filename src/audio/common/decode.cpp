/*
 * Turns incoming voice packets into 20 ms periods of samples. `decodeSoundStream` splits packets
 * into frames for the jitter buffer; `getDecodedData` pulls from it once per period and either
 * decodes a frame or fills the gap with concealment or silence. `m_started` and `m_active` steer
 * this: the first says that a frame has been pulled, the second that a burst of voice is running.
 * Pulls also show that playback still runs, and packets are refused once there has been none for 5
 * seconds.
 */
#include "audio/common/decode.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "audio/common/fades.hpp"
#include "common/packet/incoming_voice.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

using audio::Codec_Family;
using audio::decode_log_channel;
using Status = audio::Jitter_Buffer::Status;

constexpr std::chrono::milliseconds stale_after{5000};
constexpr unsigned pulls_before_adapting = 4;
constexpr unsigned quiet_mean_level = 10;

bool is_quiet(std::span<const std::int16_t> samples) {
    // The count is a divisor, so the span must not be empty. A period of 960 samples is quiet
    // while its absolute values sum to less than 9600.
    unsigned sum = 0;
    for (const int sample : samples) sum += std::abs(sample);
    return sum / samples.size() < quiet_mean_level;
}

} // namespace

Decode::Decode(unsigned codec, bool narrowband, bool enhance, const Clock& clock)
    : m_narrowband(narrowband), m_enhance(enhance), m_clock(clock), m_last_pull(clock.now()) {
    // Done now, so that the thread that plays seldom has to.
    initialiseCodec(codec, supportedChannels(codec));
}

int Decode::supportedChannels(unsigned codec) {
    const auto format = audio::codec_format(codec);
    return format ? format->channels : 1;
}

bool Decode::decodeSoundStream(const IncomingVoicePacket& packet) {
    if (is_stale()) {
        if (!m_reported_stale.exchange(true)) {
            Log::logging("Stale Decoder detected, terminating it. Was ever active = " + std::to_string(m_active),
                         LogLevel_ERROR, decode_log_channel, 0);
        }
        return false;
    }
    const Byte_View payload = packet.getVoiceData();
    // A count of 0 is read as one frame. With 120 bytes and 3 frames, the slices start at 0, 40
    // and 80; the cast below lets the ID after 65535 go on at 0.
    const std::size_t frames = std::max<std::size_t>(packet.getNumberVoicePackets(), 1);
    const std::size_t frame_size = payload.size() / frames;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto chunk_id = static_cast<std::uint16_t>(packet.getVoiceDataFromChunkID() + i);
        m_jitter.put(chunk_id, packet.getCodec(), payload.subspan(i * frame_size, frame_size));
    }
    return true;
}

bool Decode::is_stale() const {
    return m_clock.now() - m_last_pull.load() >= stale_after;
}

Decoded_Period Decode::getDecodedData(int channels) {
    m_last_pull = m_clock.now();
    channels = std::max(channels, 1);
    if (m_ended) {
        Decoded_Period period = silence(channels);
        period.interpolated = period.jitterEmpty = period.endOfTransmission = true;
        return period;
    }
    const Pull pull = m_jitter.pull();
    Decoded_Period period = pull.status == Status::frame ? play_frame(pull, channels) : play_gap(pull, channels);
    // A talker who has yet to be heard must not be taken for one who has run dry.
    period.jitterEmpty = pull.nothing_left && m_started;
    m_jitter.tick();
    return period;
}

void Decode::tickWithRemainingSpanBuffered(unsigned units) {
    m_jitter.tick_with_remaining_span(units);
}

int Decode::getUnitsInJitter() const {
    return m_ended ? 0 : m_jitter.waiting_frames() * getUnitsPerPacket();
}

void Decode::select_codec(unsigned codec, int channels) {
    channels = std::min(channels, supportedChannels(codec));
    // An unknown codec leaves no decoder, so this tries again with the next frame; the warning is
    // therefore given once and then latched.
    if (!m_decoder || codec != m_codec || channels != m_format.channels) initialiseCodec(codec, channels);
}

void Decode::initialiseCodec(unsigned codec, int channels) {
    m_codec = codec;
    m_decoder.reset();
    if (preinitialiseCodec(codec, channels)) {
        m_decoder = audio::Frame_Decoder::create(m_format, m_enhance);
    } else if (!std::exchange(m_reported_invalid_codec, true)) {
        Log::logging("Invalid codec specified", LogLevel_WARNING, decode_log_channel, 0);
        Log::logging("Invalid codec encountered", LogLevel_WARNING, decode_log_channel, 0);
    }
}

/// Sets the output format. False, with the last one kept, for a number that names no codec.
bool Decode::preinitialiseCodec(unsigned codec, int channels) {
    const auto format = audio::codec_format(codec);
    if (!format) return false;
    m_format = *format;
    m_format.channels = channels;
    // Opus at 48000 Hz is then decoded at 8000, with 160 frames a period rather than 960; CELT
    // keeps its rate.
    if (m_narrowband && m_format.family != Codec_Family::celt) {
        m_format.sample_rate = audio::codec_formats[CODEC_SPEEX_NARROWBAND].sample_rate;
    }
    return true;
}

Decoded_Period Decode::play_frame(const Pull& pull, int channels) {
    m_started = true;
    select_codec(pull.codec, channels);
    if (!m_decoder) return adapt_delay_if_quiet(silence(channels));
    // An empty frame carries no voice. Clearing `m_active` stops concealment until voice returns,
    // and makes the next burst fade in.
    if (pull.frame.empty()) {
        m_active = false;
        Decoded_Period period = silence(channels);
        period.endOfTransmission = pull.nothing_left && pull.end_still_pending;
        return period;
    }
    const Decoded_Period period = blank_period(channels);
    // A frame that the decoder rejects is treated as a gap; its status is still `frame`, so if
    // counted, it counts as an unrequested interpolation.
    if (!m_decoder->decode(pull.frame, period.samples)) return play_gap(pull, channels);
    fade_burst_edges(period.samples, pull.last_before_end);
    return adapt_delay_if_quiet(period);
}

Decoded_Period Decode::play_gap(const Pull& pull, int channels) {
    const bool no_codec = !m_started || !m_decoder;
    const bool ended = m_started && pull.nothing_left && pull.end_was_pending;
    const bool conceal = m_active && !no_codec && !ended;

    // Concealment fills the decoder's own channel count, while silence is cut to what the caller
    // asked for.
    Decoded_Period period = conceal ? blank_period(m_format.channels) : silence(channels);
    period.interpolated = true;
    period.notStarted = no_codec;
    period.endOfTransmission = ended;
    if (no_codec || ended) return period;

    if (conceal) m_decoder->conceal(period.samples);
    ++(pull.status == Status::insertion ? m_statistics.requested_interpolations
                                        : m_statistics.unrequested_interpolations);
    return adapt_delay_if_quiet(period);
}

// Periods are views of the shared `m_period`, so the next one overwrites the samples of the last.
Decoded_Period Decode::blank_period(int channels) {
    channels = std::min(channels, m_format.channels);
    return {std::span(m_period).first(m_format.frames() * channels), m_format.sample_rate, channels};
}

Decoded_Period Decode::silence(int channels) {
    const Decoded_Period period = blank_period(channels);
    std::ranges::fill(period.samples, 0);
    return period;
}

void Decode::fade_burst_edges(std::span<std::int16_t> samples, bool last) {
    // The exchange gives the state before this frame: if no burst was active, one begins here. A
    // burst of a single frame gets both fades.
    if (!m_active.exchange(!last)) audio::crossFadeBegin(samples, m_format);
    if (last) audio::crossFadeEnd(samples, m_format);
}

Decoded_Period Decode::adapt_delay_if_quiet(Decoded_Period period) {
    // The first 4 periods that come here never adapt. After that the order of the tests matters:
    // the delay is adapted only in a quiet period, where a jump is hard to hear.
    if (++m_pulls > pulls_before_adapting && is_quiet(period.samples) && m_jitter.adapt_delay()) {
        ++m_statistics.requested_drops;
    }
    return period;
}

} // namespace com::zentravox
