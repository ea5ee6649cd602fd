#include "audio/playback/wave/ring_buffer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace com::zentravox::audio {
namespace {

using testing::ElementsAre;

Bytes read(GenericRingBuffer& ring, std::size_t count) {
    Bytes bytes(count);
    ring.read(bytes);
    return bytes;
}

TEST(Ring_Buffer, keeps_the_order_across_its_end) {
    GenericRingBuffer ring(5);
    ring.write(Bytes{1, 2, 3, 4});
    EXPECT_THAT(read(ring, 3), ElementsAre(1, 2, 3));
    ring.write(Bytes{5, 6, 7, 8});
    EXPECT_EQ(ring.free_space(), 0U);
    EXPECT_THAT(read(ring, 5), ElementsAre(4, 5, 6, 7, 8));
    EXPECT_EQ(ring.size(), 0U);
}

TEST(Ring_Buffer, repeats_what_it_holds_when_read_only) {
    GenericRingBuffer ring(10);
    ring.write(Bytes{1, 2, 3, 4});
    ring.setReadonly();
    EXPECT_THAT(read(ring, 3), ElementsAre(1, 2, 3));
    EXPECT_THAT(read(ring, 4), ElementsAre(4, 1, 2, 3));
    EXPECT_THAT(read(ring, 2), ElementsAre(4, 1));

    ring.setReadonlyData(Bytes{8, 9});
    EXPECT_THAT(read(ring, 1), ElementsAre(8));
    EXPECT_THAT(read(ring, 2), ElementsAre(9, 8));
}

TEST(Ring_Buffer, is_written_in_place_and_with_zeros_across_its_end) {
    GenericRingBuffer ring(Bytes{1, 2, 3, 4, 5}, false);
    EXPECT_THAT(read(ring, 4), ElementsAre(1, 2, 3, 4));
    const auto [first, second] = ring.getWritePointers();
    EXPECT_EQ(first.size(), 4U);
    EXPECT_TRUE(second.empty());
    first[0] = 6;
    ring.writeBytes(1);
    EXPECT_THAT(read(ring, 2), ElementsAre(5, 6));

    ring.writeZeros(5);
    EXPECT_EQ(read(ring, 5), Bytes(5));
}

} // namespace
} // namespace com::zentravox::audio
