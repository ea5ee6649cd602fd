/*
 * Checks the packet formats by building datagrams and reading them back in the role of the
 * receiver. Some datagrams are raw bytes with just a type byte set, which tests the size rules
 * alone; others come from the outgoing classes and pass through received, which hands them to the
 * peer of their sender. The remaining tests cover encryption and the endpoint type.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zentravox/types.h>

#include "common/packet/incoming_voice.hpp"
#include "common/packet/init_packet.hpp"
#include "common/packet/outgoing_voice.hpp"
#include "support/hex.hpp"

namespace com::zentravox::test {
namespace {

using testing::ElementsAre;
using enum Role;

// The type byte sits where the sender's header has it, and that place depends on the role. A
// datagram too short to reach it stays all zero, which lets the tests ask for sizes down to 0.
IncomingPacket received(Role receiver, std::uint8_t type_byte, std::size_t size) {
    Bytes datagram(size);
    if (const auto offset = wire::type_offset(peer_of(receiver)); offset < size) datagram[offset] = type_byte;
    return {receiver, datagram};
}

IncomingPacket received(const OutgoingPacket& packet) {
    return {peer_of(packet.role()), to_bytes(packet.getPacketData())};
}

TEST(Packet, IsValidOnlyAtTheSizesOfItsType) {
    // Each row is tried at both of its bounds and one byte outside them. The role matters as well
    // as the type: 0x04 takes 11 to 13 bytes at a client but 13 to 15 at a server.
    const struct {
        Role receiver;
        std::uint8_t type_byte;
        std::size_t smallest, largest;
    } cases[] = {
        {client, 0x00, 16, 500},  {server, 0x00, 16, 500},  {server, 0x40, 17, 500},  {server, 0x50, 18, 500},
        {server, 0x01, 16, 9000}, {client, 0x02, 12, 1108}, {server, 0x03, 14, 1108}, {client, 0x42, 20, 1108},
        {server, 0x42, 22, 1108}, {client, 0x04, 11, 13},   {server, 0x04, 13, 15},   {client, 0x05, 13, 13},
        {server, 0x06, 15, 15},   {client, 0x87, 13, 13},
    };
    for (const auto& [receiver, type_byte, smallest, largest] : cases) {
        // As an int, the type byte is printed as a number and not as a character.
        SCOPED_TRACE(int{type_byte});
        EXPECT_FALSE(received(receiver, type_byte, smallest - 1).isValidPacket());
        EXPECT_TRUE(received(receiver, type_byte, smallest).isValidPacket());
        EXPECT_TRUE(received(receiver, type_byte, largest).isValidPacket());
        EXPECT_FALSE(received(receiver, type_byte, largest + 1).isValidPacket());
    }
    EXPECT_FALSE(received(server, 0x09, 20).isValidPacket());
    EXPECT_FALSE(received(server, 0x00, 0).isValidPacket());
}

TEST(Packet, InitStepsHaveTheirDirectionAndSize) {
    using enum Init_Step;
    // A step is valid only from the right sender: get_cookie with 16 bytes passes from a client
    // and fails from a server. The sizes need not form a range, since set_cookie takes 20 and 23
    // bytes but not 21.
    const struct {
        Role sender;
        Init_Step step;
        std::size_t size;
        bool valid;
    } cases[] = {
        {client, get_cookie, 16, true},     {client, get_cookie, 17, false},       {client, get_puzzle, 20, true},
        {client, solve_puzzle, 296, false}, {client, solve_puzzle, 297, true},     {client, set_cookie, 20, false},
        {server, set_cookie, 20, true},     {server, set_cookie, 23, true},        {server, set_cookie, 21, false},
        {server, set_puzzle, 232, true},    {server, set_harder_puzzle, 4, false}, {server, restart, 1, true},
        {server, get_cookie, 16, false},
    };
    for (const auto& [sender, step, size, valid] : cases) {
        EXPECT_EQ(received(OutgoingINITPacket(sender, step, Bytes(size))).isValidPacket(), valid)
            << static_cast<int>(step) << ' ' << size;
    }
    // The table refuses set_harder_puzzle with four zero bytes. Here the same step carries an
    // error code in those four bytes, big-endian, and is valid.
    const auto refusal = OutgoingINITPacket::error(set_harder_puzzle, 0x0209);
    EXPECT_EQ(to_hex(refusal.getPacketData()), to_hex(bytes_of("ZVXINSDK")) + "0065c80500000209");
    EXPECT_TRUE(received(refusal).isValidPacket());
}

TEST(Packet, TheNewestVersionTravelsAsOne) {
    Bytes datagram = to_bytes(OutgoingINITPacket(client, Init_Step::get_cookie, Bytes(16)).getPacketData());
    // The version field has four bytes, too few for 5680278000, so a 1 stands for that version. A
    // 2 is read as an offset and gives 1356998400 + 2.
    store_big_endian(&datagram[13], std::uint32_t{1});
    EXPECT_EQ(IncomingINITPacket(server, datagram).getVersion(), 5680278000U);
    store_big_endian(&datagram[13], std::uint32_t{2});
    EXPECT_EQ(IncomingINITPacket(server, datagram).getVersion(), 1356998402U);
}

TEST(Voice, IsPlausibleOnlyWithWholeFramesAndNotTooMany) {
    // The data must divide evenly among the frames, so 5 bytes in 2 frames fail, and so do 4 bytes
    // in no frame. The number of frames is limited by codec: 80 pass for codec 0 and 81 do not.
    // Without data the count is not held against the packet, as 7 frames of codec 4 show.
    const struct {
        std::uint8_t codec;
        std::uint32_t frames;
        std::size_t size;
        bool plausible;
    } cases[] = {{0, 80, 80, true}, {0, 81, 81, false}, {1, 49, 49, false}, {2, 43, 86, true}, {4, 6, 6, true},
                 {4, 7, 7, false},  {4, 7, 0, true},    {4, 2, 5, false},   {4, 0, 4, false},  {6, 1, 4, false}};
    for (const auto& [codec, frames, size, plausible] : cases) {
        const Bytes data(size);
        const OutgoingVoicePacket packet({.data = data, .codec = codec, .frames = frames, .latency_deviation = 1}, 1);
        EXPECT_EQ(received(packet).validateUnencryptedPacket(), plausible) << int{codec} << ' ' << frames;
    }
}

TEST(Voice, AWhisperKeepsItsTargetsApartFromItsData) {
    const Bytes data{1, 2, 3};
    const Voice_Content voice{.data = data, .codec = CODEC_CELT_MONO, .codec_version = 1, .latency_deviation = 9};
    // The large values need the full width of their fields: 1 << 60 would be lost in 32 bits, and
    // 0xffff fills all 16.
    const std::uint64_t channels[]{5, 1ULL << 60};
    const std::uint16_t clients[]{1, 2, 0xffff};

    IncomingVoiceWhisperPacket lists(received(OutgoingVoiceWhisperPacket(voice, 4, channels, clients)));
    EXPECT_THAT(lists.getWhisperChannelList(), ElementsAre(5, 1ULL << 60));
    EXPECT_THAT(lists.getWhisperClientList(), ElementsAre(1, 2, 0xffff));
    EXPECT_EQ(to_bytes(lists.getVoiceData()), data);
    // Ending the transmission removes the voice data but must leave the latency byte behind it
    // readable.
    lists.forceToEndOfTransmission();
    EXPECT_EQ(lists.getVoiceDataSize(), 0U);
    EXPECT_EQ(lists.getLatencyDeviation(), 9);

    const IncomingVoiceWhisperPacket group(received(OutgoingVoiceWhisperPacket(voice, 4, {3, 6, 77})));
    EXPECT_EQ(group.getHeaderSize(), 27U);
    EXPECT_EQ(group.getWhisperGroupWhisperTargetMode(), 6);
    EXPECT_EQ(group.getWhisperGroupID(), 77U);

    // Targets and latency byte must not share a byte.
    EXPECT_FALSE(IncomingVoiceWhisperPacket(received(server, 0x41, 18)).isValidPacket());
    EXPECT_TRUE(IncomingVoiceWhisperPacket(received(server, 0x41, 19)).isValidPacket());
}

TEST(Protection, AnyChangedBitFailsAndLeavesThePacketAsItCame) {
    const auto secret = packet::Key_And_Nonce::pre_exchange(Protocol_Encryption_Cipher::AES_256);
    OutgoingVoicePacket packet({.data = bytes_of("more than one block of voice")}, 1);
    packet.encrypt(secret);
    // Changes the lowest bit of each byte in turn, header included. A failed decrypt must leave
    // the bytes as they were, so that nothing half decrypted remains in the packet.
    for (std::size_t i = 0; i < packet.getPacketSize(); ++i) {
        Bytes changed = to_bytes(packet.getPacketData());
        changed[i] ^= 1;
        IncomingPacket forged(server, changed);
        EXPECT_FALSE(forged.decrypt(secret)) << i;
        EXPECT_EQ(to_bytes(forged.getPacketData()), changed);
    }
    // The unchanged packet decrypts with the same secret, so the failures above come from the
    // changed bits.
    EXPECT_TRUE(received(packet).decrypt(secret));
}

TEST(Endpoint, PrintsAndCompares) {
    // A new endpoint belongs to neither family and prints no address; setting a type makes it an
    // IPv4 one with address 0.0.0.0.
    ZV_Endpoint_Both none;
    EXPECT_EQ(none.get_ip_address_and_port(), ":0");
    EXPECT_FALSE(none.is_v4() || none.is_v6());
    none.set_type(ZV_Endpoint_Both::VT_UDP);
    EXPECT_EQ(none.get_ip_address_and_port(), "0.0.0.0:0");

    const auto v6 = ZV_Endpoint_Both::parse("::1", 9987);
    EXPECT_EQ(v6->get_ip_address_and_port(), "[::1]:9987");
    EXPECT_EQ(v6, ZV_Endpoint_Both::parse("0::1", 9987));
    // Two spellings of one address compare equal, so their hashes must agree too, or a hash table
    // would miss one of them.
    EXPECT_EQ(v6->hash(), ZV_Endpoint_Both::parse("0::1", 9987)->hash());
    EXPECT_NE(v6, ZV_Endpoint_Both::parse("::1", 9988));
    EXPECT_NE(v6, ZV_Endpoint_Both::parse("::1%1", 9987));
    // Only literal addresses are parsed; a host name is not looked up.
    EXPECT_FALSE(ZV_Endpoint_Both::parse("localhost", 1));
}

} // namespace
} // namespace com::zentravox::test
