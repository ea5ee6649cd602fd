/*
 * Hands out queued periods in the order in which they were added, one per call of
 * getDecodedData(), whatever packets it is offered. When the queue is empty, a call makes a filler
 * period of 960 samples and marks it as interpolated.
 */
#pragma once

#include <deque>
#include <utility>

#include "audio/common/decode_base.hpp"
#include "support/audio_signal.hpp"

namespace com::zentravox::test {

/// A decoder that plays the periods it is given, and then runs dry.
class Scripted_Decoder final : public DecodeBase {
public:
    void add(Samples samples, int channels = 1, int rate = 48000) {
        m_periods.push_back({std::move(samples), channels, rate});
    }

    /// Cuts mono sound into periods.
    void add_sound(Sample_View sound, int rate = 48000) {
        // A period is a fiftieth of a second, 960 samples at 48000 Hz. A shorter remainder is
        // dropped: 2000 samples give two periods and lose 80.
        for (const std::size_t size = rate / 50; sound.size() >= size; sound = sound.subspan(size)) {
            add({sound.begin(), sound.begin() + size}, 1, rate);
        }
    }

    bool decodeSoundStream(const IncomingVoicePacket&) override { return true; }
    void tickWithRemainingSpanBuffered(unsigned) override {}
    int getUnitsInJitter() const override { return static_cast<int>(m_periods.size()) * getUnitsPerPacket(); }

    Decoded_Period getDecodedData(int) override {
        const bool dry = m_periods.empty();
        if (dry) add(Samples(960));
        // Moved into a member before the pop, so that the samples live until the next call.
        m_current = std::move(m_periods.front());
        m_periods.pop_front();
        // The last queued period already reports jitterEmpty but is not interpolated; a filler
        // reports both.
        return {.samples = m_current.samples,
                .sample_rate = m_current.rate,
                .channels = m_current.channels,
                .interpolated = dry,
                .jitterEmpty = m_periods.empty()};
    }

private:
    struct Period {
        Samples samples;
        int channels = 1;
        int rate = 0;
    };

    std::deque<Period> m_periods;
    Period m_current;
};

} // namespace com::zentravox::test
