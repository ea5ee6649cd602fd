#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace com::zentravox {

class IncomingVoicePacket;

/// 20 ms of one talker's sound.
struct Decoded_Period {
    /// Interleaved and never empty. They lie in the decoder, and are the caller's to change until its next pull.
    std::span<std::int16_t> samples;
    int sample_rate = 0;
    int channels = 0;

    bool interpolated = false;      ///< No packet was decoded: this is concealment or silence.
    bool jitterEmpty = false;       ///< No further packet is waiting.
    bool notStarted = false;        ///< The first packet has not come out of the jitter buffer yet.
    bool endOfTransmission = false; ///< The talker's last packet has been played.
};

/// How often a jitter buffer dropped or invented sound.
struct Jitter_Statistics {
    std::atomic<unsigned> requested_drops = 0;            ///< Sound skipped to shorten the delay.
    std::atomic<unsigned> requested_interpolations = 0;   ///< Periods invented to lengthen the delay.
    std::atomic<unsigned> unrequested_interpolations = 0; ///< Periods invented for a missing or damaged packet.
};

/// One talker's decoder. Any threads may feed it while one thread pulls from it.
///
/// Its time is counted in units of 1/3000 second.
class DecodeBase {
public:
    static constexpr int getTickSpeed() { return 3000; }
    static constexpr int getUnitsPerPacket() { return 60; }
    static constexpr int getPreBufferUnits() { return 5 * getUnitsPerPacket(); }

    virtual ~DecodeBase() = default;

    /// Queues a packet. False if the decoder is stale, because nobody has pulled from it for a long time.
    virtual bool decodeSoundStream(const IncomingVoicePacket& packet) = 0;

    /// Pulls the next period, with at most `channels` channels unless it conceals a loss in stereo.
    virtual Decoded_Period getDecodedData(int channels) = 0;

    /// Tells the jitter buffer how much decoded sound the caller still holds.
    virtual void tickWithRemainingSpanBuffered(unsigned units) = 0;

    /// The length of the waiting packets; 0 once the decoder has ended.
    virtual int getUnitsInJitter() const = 0;

    /// Ends the decoder for good: whatever it holds or receives, it gives only silence.
    void setEndOfTransmission() { m_ended = true; }

    const Jitter_Statistics& statistics() const { return m_statistics; }

protected:
    std::atomic<bool> m_ended = false;
    Jitter_Statistics m_statistics;
};

} // namespace com::zentravox
