#include "audio/playback/wave/ring_buffer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/audio_signal.hpp"

namespace com::zentravox::audio {
namespace {

using test::Samples;
using testing::ElementsAre;

Samples read(GenericRingBuffer& ring, std::size_t count) {
    Samples samples(count);
    ring.read(samples);
    return samples;
}

TEST(Ring_Buffer, keeps_the_order_across_its_end) {
    GenericRingBuffer ring(5);
    ring.write(Samples{1, 2, 3, 4});
    EXPECT_THAT(read(ring, 3), ElementsAre(1, 2, 3));
    ring.write(Samples{5, 6, 7, 8});
    EXPECT_EQ(ring.free_space(), 0U);
    EXPECT_THAT(read(ring, 5), ElementsAre(4, 5, 6, 7, 8));
    EXPECT_EQ(ring.size(), 0U);
}

TEST(Ring_Buffer, repeats_what_it_holds_when_read_only) {
    GenericRingBuffer ring(10);
    ring.write(Samples{1, 2, 3, 4});
    ring.setReadonly();
    EXPECT_THAT(read(ring, 3), ElementsAre(1, 2, 3));
    EXPECT_THAT(read(ring, 4), ElementsAre(4, 1, 2, 3));
    EXPECT_THAT(read(ring, 2), ElementsAre(4, 1));
}

} // namespace
} // namespace com::zentravox::audio
