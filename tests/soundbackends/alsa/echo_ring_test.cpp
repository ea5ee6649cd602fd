#include "soundbackends/alsa/echo_ring.hpp"

#include <gmock/gmock.h>

namespace com::zentravox::soundbackend::alsa {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A stereo ring with a buffer of four frames and a period of one, whose frames are numbered from 1.
class Echo_Reference : public testing::Test {
protected:
    void play(int frames) {
        std::vector<std::int16_t> block;
        for (; frames > 0; --frames) block.insert(block.end(), 2, ++m_played);
        ring.append(block);
    }

    std::vector<int> read(std::size_t wanted, const std::string& reader = "microphone") {
        std::vector<std::int16_t> samples;
        std::vector<int> frames(ring.read(reader, wanted, samples));
        for (std::size_t frame = 0; frame < frames.size(); ++frame) frames[frame] = samples.at(2 * frame + 1);
        return frames;
    }

    Echo_Ring ring{2, 4, 1};

private:
    std::int16_t m_played = 0;
};

TEST_F(Echo_Reference, LagsByAPeriodAndServesEachReaderFromItsFirstRead) {
    play(3);
    EXPECT_THAT(read(9), IsEmpty());
    play(3);
    EXPECT_THAT(read(9, "other"), IsEmpty());
    EXPECT_THAT(read(2), ElementsAre(3, 4));
    play(3);
    EXPECT_THAT(read(9), ElementsAre(5, 6, 7, 8));
    play(1);
    EXPECT_THAT(read(9, "other"), ElementsAre(6, 7, 8, 9));
}

TEST_F(Echo_Reference, ASlowReaderLosesTheOldestFramesAndAtLastStartsAfresh) {
    read(0);
    play(4);
    for (int overflow = 0; overflow < 50; ++overflow) play(2);
    EXPECT_THAT(read(1), ElementsAre(100));
    play(2);
    EXPECT_THAT(read(9), IsEmpty());
    play(1);
    EXPECT_THAT(read(9), ElementsAre(106));
}

TEST_F(Echo_Reference, ABreakOnEitherSideDropsWhatWasWaiting) {
    read(0);
    play(3);
    ring.reset();
    play(2);
    EXPECT_THAT(read(9), ElementsAre(4));
    play(2);
    ring.register_reader("microphone");
    EXPECT_THAT(read(9), IsEmpty());
}

} // namespace
} // namespace com::zentravox::soundbackend::alsa
