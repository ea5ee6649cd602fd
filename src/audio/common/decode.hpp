#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/common/codec_format.hpp"
#include "audio/common/decode_base.hpp"
#include "audio/common/frame_decoder.hpp"
#include "audio/common/jitter_buffer.hpp"
#include "base/clock.hpp"

namespace com::zentravox {

/// Turns one talker's packets into an unbroken run of periods: voice, concealment of what was lost, or silence.
///
/// It fades the edges of each talk burst, and lets the jitter buffer change its delay only while the talker is quiet.
class Decode final : public DecodeBase {
public:
    /// @param codec       That of the talker's first packet. Later ones may have another.
    /// @param narrowband  Decode at 8000 Hz wherever the codec allows it.
    /// @param enhance     Use Speex's perceptual enhancement.
    Decode(unsigned codec, bool narrowband, bool enhance, const Clock& clock = Clock::steady());

    static int supportedChannels(unsigned codec);

    bool decodeSoundStream(const IncomingVoicePacket& packet) override;
    Decoded_Period getDecodedData(int channels) override;
    void tickWithRemainingSpanBuffered(unsigned units) override;
    int getUnitsInJitter() const override;

private:
    using Pull = audio::Jitter_Buffer::Pull;

    bool is_stale() const;

    void select_codec(unsigned codec, int channels);
    void initialiseCodec(unsigned codec, int channels);
    bool preinitialiseCodec(unsigned codec, int channels);

    Decoded_Period play_frame(const Pull& pull, int channels);
    Decoded_Period play_gap(const Pull& pull, int channels);
    Decoded_Period blank_period(int channels);
    Decoded_Period silence(int channels);
    void fade_burst_edges(std::span<std::int16_t> samples, bool last);
    Decoded_Period adapt_delay_if_quiet(Decoded_Period period);

    const bool m_narrowband;
    const bool m_enhance;
    const Clock& m_clock;
    std::atomic<Clock::time_point> m_last_pull;
    std::atomic<bool> m_active = false; ///< Within a talk burst.
    audio::Jitter_Buffer m_jitter;

    // Each is logged once, not at the sender's pace.
    std::atomic<bool> m_reported_stale = false;
    bool m_reported_invalid_codec = false;

    // Of the pulling thread alone.
    unsigned m_codec = 0;
    audio::Codec_Format m_format = audio::codec_formats[CODEC_OPUS_VOICE]; ///< Of the last valid codec.
    std::unique_ptr<audio::Frame_Decoder> m_decoder;
    bool m_started = false;
    std::uint64_t m_pulls = 0;
    std::array<std::int16_t, audio::max_voice_period_samples> m_period{};
};

} // namespace com::zentravox
