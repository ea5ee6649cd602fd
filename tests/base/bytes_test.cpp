#include "base/bytes.hpp"

#include <gtest/gtest.h>

#include "support/hex.hpp"

namespace com::zentravox {
namespace {

TEST(Bytes, IntegersTravelInTheNamedOrder) {
    Bytes wire;
    Byte_Writer(wire).big_endian<std::uint16_t>(0x0102).little_endian<std::uint64_t>(0xF1F2F3F4F5F6F7F8).byte(9);
    EXPECT_EQ(test::to_hex(wire), "0102f8f7f6f5f4f3f2f109");

    Byte_Reader reader(wire);
    EXPECT_EQ(reader.big_endian<std::uint16_t>(), 0x0102);
    EXPECT_EQ(reader.little_endian<std::uint64_t>(), 0xF1F2F3F4F5F6F7F8);
    EXPECT_EQ(reader.byte(), 9);
    EXPECT_TRUE(reader.ok() && reader.at_end());
}

TEST(Bytes, AReadPastTheEndFailsForGood) {
    const Bytes wire{1, 2, 3};
    Byte_Reader reader(wire);
    EXPECT_EQ(reader.big_endian<std::uint32_t>(), 0U);
    EXPECT_EQ(reader.byte(), 0);
    EXPECT_TRUE(reader.take(0).empty());
    EXPECT_FALSE(reader.ok());
}

} // namespace
} // namespace com::zentravox
