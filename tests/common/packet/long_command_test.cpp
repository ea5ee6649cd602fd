/*
 * Takes long commands apart and joins them again as the other side would, and checks the QuickLZ
 * coder by itself. Splitting and joining meet in send_split, which turns the fragments of an
 * outgoing command into incoming packets for the peer of the sender. The QuickLZ tests go through
 * decompress, where nullopt stands for a refused block.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "common/packet/incoming_command.hpp"
#include "common/packet/outgoing_command.hpp"
#include "common/packet/quicklz.hpp"
#include "support/hex.hpp"

namespace com::zentravox::test {
namespace {

using testing::ElementsAre;

// The output buffer takes its size from the header of the block, so the block must at least have a
// header that can be read.
std::optional<std::string> decompress(Byte_View block) {
    Bytes text(qlz_read_header(block)->size_decompressed);
    return qlz_decompress(block, text) ? std::optional(std::string(text_of(text))) : std::nullopt;
}

std::optional<IncomingResendingPacket> send_split(Role sender, std::string_view text, std::string_view& complaint) {
    OutgoingCommandPacket command(sender, text, 1);
    command.compress(false);
    std::vector<IncomingResendingPacket> fragments;
    for (const auto& fragment : command.getPacketSplitList(false)) {
        fragments.emplace_back(peer_of(sender), to_bytes(fragment.getPacketData()));
    }
    return IncomingResendingPacket::join(std::move(fragments), complaint);
}

TEST(Splitting, LeavesNoFragmentShorterThanThreeBytes) {
    // A full fragment carries 487 bytes. Cutting 488 into 487 and 1 would leave too short a rest,
    // so the fragment before it gives up two bytes: 485 and 3.
    const auto sizes = [](std::size_t size) {
        std::vector<std::size_t> result;
        const OutgoingCommandPacket command(Role::client, std::string(size, 'x'), 1);
        for (const auto& fragment : command.getPacketSplitList(false)) result.push_back(fragment.payload().size());
        return result;
    };
    EXPECT_THAT(sizes(488), ElementsAre(485, 3));
    EXPECT_THAT(sizes(974), ElementsAre(487, 487));
    EXPECT_THAT(sizes(975), ElementsAre(487, 485, 3));
}

TEST(Joining, AServerRefusesMoreThanOneMebibyte) {
    std::string_view complaint;
    // The limit includes 1 << 20 itself. It depends on who receives: one byte more still passes
    // from server to client, but not from client to server.
    EXPECT_EQ(send_split(Role::client, std::string(1 << 20, 'x'), complaint).value().payload().size(), 1U << 20);
    EXPECT_TRUE(send_split(Role::server, std::string((1 << 20) + 1, 'x'), complaint));
    EXPECT_FALSE(send_split(Role::client, std::string((1 << 20) + 1, 'x'), complaint));
    EXPECT_EQ(complaint, "Command Packet size limit exceeded, discarding packet");
}

TEST(Joining, ASinglePacketThatClaimsTooMuchComesEmpty) {
    IncomingResendingPacket packet(Role::client, from_hex("0000000000000000000042470a000000e093040000"));
    packet.decompress();
    EXPECT_TRUE(packet.payload().empty());
}

TEST(QuickLZ, RestoresTextsOfEveryLengthAndVariety) {
    std::mt19937 random(1);
    for (std::size_t size = 0; size < 700; ++size) {
        std::string text(size, 0);
        // The remainder is taken before the shift, so the variety runs from 1 letter, which
        // repeats endlessly, to 256, where every byte value may occur.
        const unsigned letters = 1U << size % 9;
        for (char& letter : text) letter = static_cast<char>(random() % letters);
        Bytes block;
        qlz_compress(bytes_of(text), block);
        ASSERT_EQ(decompress(block), text);
        EXPECT_LE(block.size(), size + qlz_long_header_size);
    }
}

TEST(QuickLZ, RefusesUnsoundBlocks) {
    // "abc" lies in slot 0x457, and the fourth item repeats it.
    EXPECT_EQ(decompress(from_hex("450c09080000806162637445")), "abcabcabc");
    // The first five differ from the good block above in a single byte each, so that byte alone
    // causes the refusal.
    for (const char* block : {
             "450c09080000806162638445", // an unset slot
             "450c08080000806162637445", // a match past the end
             "450c0a080000806162637445", // too few items
             "450c09080000006162637445", // no sentinel
             "450d09080000806162637445", // shorter than it says
             "4405046162",               // stored, and shorter than its text
         }) {
        EXPECT_EQ(decompress(from_hex(block)), std::nullopt) << block;
    }
}

} // namespace
} // namespace com::zentravox::test
