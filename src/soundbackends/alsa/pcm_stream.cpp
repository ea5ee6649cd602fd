#include "soundbackends/alsa/pcm_stream.hpp"

#include <utility>

namespace com::zentravox::soundbackend::alsa {
namespace {

constexpr unsigned wanted_rate = 48000;
constexpr unsigned wanted_buffer_microseconds = 40000;
constexpr unsigned wanted_period_microseconds = 10000;

constexpr std::uint32_t plain_mask(unsigned channels) {
    if (channels == 1) return SPEAKER_MONO;
    return channels == 2 ? SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT : 0;
}

#define CALL(function, ...) succeeded(m_host, #function, function(__VA_ARGS__))

/// The steps from a name to a prepared stream. Each reports its own failure.
class Negotiation {
public:
    Negotiation(const Stream_Request& request, const Host& host) : m_request(request), m_host(host) {}

    bool agree_on_format() { return open() && choose_access() && choose_format(); }
    bool prepare() { return choose_buffer() && choose_start_threshold() && CALL(snd_pcm_prepare, pcm()); }

    Pcm_Stream stream;

private:
    snd_pcm_t* pcm() const { return stream.pcm.get(); }

    bool open() {
        snd_pcm_t* opened = nullptr;
        if (!CALL(snd_pcm_open, &opened, m_request.name.c_str(), stream_of(m_request.type), 0)) return false;
        stream.pcm.reset(opened);
        snd_pcm_hw_params_t* allocated = nullptr;
        if (!CALL(snd_pcm_hw_params_malloc, &allocated)) return false;
        m_hardware.reset(allocated);
        return CALL(snd_pcm_hw_params_any, pcm(), m_hardware.get());
    }

    bool choose_access() {
        if (snd_pcm_hw_params_set_access(pcm(), m_hardware.get(), SND_PCM_ACCESS_MMAP_INTERLEAVED) >= 0) return true;
        stream.use_read_write = true;
        return CALL(snd_pcm_hw_params_set_access, pcm(), m_hardware.get(), SND_PCM_ACCESS_RW_INTERLEAVED);
    }

    bool choose_format() {
        unsigned rate = wanted_rate;
        unsigned channels = m_request.channels;
        const bool chosen = CALL(snd_pcm_hw_params_set_format, pcm(), m_hardware.get(), SND_PCM_FORMAT_S16_LE) &&
                            CALL(snd_pcm_hw_params_set_rate_near, pcm(), m_hardware.get(), &rate, nullptr) &&
                            CALL(snd_pcm_hw_params_set_channels_near, pcm(), m_hardware.get(), &channels);
        if (!chosen) return false;
        if (m_request.channels > 2 && channels != m_request.channels) {
            m_host.message(MESSAGELEVEL_WARNING,
                           "snd_pcm_hw_params_get_channels_max: Alsa reported more that 8 channels, defaulting to 2");
            return false;
        }
        stream.format = {static_cast<int>(channels), 16, static_cast<int>(rate), plain_mask(channels)};
        return true;
    }

    /// The sizes are read last, because they may be ranges until the parameters are applied.
    bool choose_buffer() {
        unsigned buffer_time = wanted_buffer_microseconds;
        unsigned period_time = wanted_period_microseconds;
        return CALL(snd_pcm_hw_params_set_buffer_time_near, pcm(), m_hardware.get(), &buffer_time, nullptr) &&
               CALL(snd_pcm_hw_params_set_period_time_near, pcm(), m_hardware.get(), &period_time, nullptr) &&
               CALL(snd_pcm_hw_params, pcm(), m_hardware.get()) &&
               CALL(snd_pcm_hw_params_get_buffer_size, m_hardware.get(), &stream.buffer_frames) &&
               CALL(snd_pcm_hw_params_get_period_size, m_hardware.get(), &stream.period_frames, nullptr);
    }

    /// Playback starts by itself once the buffer is full.
    bool choose_start_threshold() {
        const bool waits = m_request.type == DEVICETYPE_PLAYBACK && stream.period_frames != 0;
        const auto threshold = waits ? stream.buffer_frames / stream.period_frames * stream.period_frames : 0;
        snd_pcm_sw_params_t* software = nullptr;
        snd_pcm_sw_params_alloca(&software);
        return CALL(snd_pcm_sw_params_current, pcm(), software) &&
               CALL(snd_pcm_sw_params_set_start_threshold, pcm(), software, threshold) &&
               CALL(snd_pcm_sw_params, pcm(), software);
    }

    const Stream_Request& m_request;
    const Host& m_host;
    C_Handle<snd_pcm_hw_params_t, snd_pcm_hw_params_free> m_hardware;
};

#undef CALL

} // namespace

bool succeeded(const Host& host, const char* text, long result) {
    if (result < 0) host.error(std::string(text) + ": " + snd_strerror(static_cast<int>(result)));
    return result >= 0;
}

snd_pcm_sframes_t Pcm_Stream::transfer(std::int16_t* samples, snd_pcm_uframes_t frames) const {
    if (snd_pcm_stream(pcm.get()) == SND_PCM_STREAM_PLAYBACK) {
        return (use_read_write ? snd_pcm_writei : snd_pcm_mmap_writei)(pcm.get(), samples, frames);
    }
    return (use_read_write ? snd_pcm_readi : snd_pcm_mmap_readi)(pcm.get(), samples, frames);
}

std::optional<Pcm_Stream> open_stream(const Stream_Request& request, const Host& host) {
    Negotiation negotiation(request, host);
    if (!negotiation.agree_on_format() || !negotiation.prepare()) return std::nullopt;
    return std::move(negotiation.stream);
}

std::optional<Stream_Format> probe_stream(const Stream_Request& request, const Host& host) {
    Negotiation negotiation(request, host);
    if (!negotiation.agree_on_format()) return std::nullopt;
    return negotiation.stream.format;
}

} // namespace com::zentravox::soundbackend::alsa
