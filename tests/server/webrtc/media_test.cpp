/*
 * Checks how voice is read from RTP packets, how RTCP reports name the talkers, and how SRTP
 * protects both. The first two tests compare plain bytes written as hex. The others run once for
 * each SRTP profile on a server and a browser state with mirrored keys, so that what one protects
 * the other can open. Packets are changed in place by protection, so the tests copy or parse them
 * beforehand.
 */
#include <gmock/gmock.h>

#include "server/webrtc/media/rtcp.hpp"
#include "server/webrtc/media/rtp.hpp"
#include "server/webrtc/media/srtp_state.hpp"
#include "strings/concat.hpp"
#include "support/hex.hpp"

namespace com::zentravox::test {
namespace {

using namespace server::webrtc;
using testing::ElementsAre;
using testing::SizeIs;

TEST(Web_Media, OnlySoundPacketsOfSpeechAreVoice) {
    struct Case {
        const char* start;
        std::string rest; ///< What follows the fixed header.
        std::string voice;
    };
    // An extension of one word: 0x20 is element 2 with one byte of data, and 0x85 sets the voice
    // bit above a level of 5. The refused cases below use 0x05, where the voice bit is clear, and
    // 0xff, where the level is 127, which is silence.
    const std::string level = "bede000120850000";
    const std::string longest(2 * 1275, 'a');
    for (const auto& [start, rest, voice] : std::initializer_list<Case>{
             {"906d", level + "aabb", "aabb"},
             {"91ed",
              "11111111"
              "bede0002"
              "0031cccc"
              "00208500"
              "aabb",
              "aabb"},
             {"906d", level + longest, longest},
             {"b06d", level + "aabb0002", "aabb"},
             {"b06d", level + "aabb0008", "aabb0008"},
             {"906d", level + longest + "aa", ""},
             {"906d", level, ""},
             {"906f", level + "aabb", ""},
             {"806d", level + "aabb", ""},
             {"906d", "bede000120050000aabb", ""},
             {"906d", "bede000120ff0000aabb", ""},
             {"906d", "1000000120850000aabb", ""},
             {"9f6d", level + "aabb", ""},
             {"906d", "bede000920850000aabb", ""},
             {"906d", "bede000120851f00aabb", ""},
             {"b06d", level + "aa03", ""},
         }) {
        // Sequence number 7, timestamp 0 and source 1 complete the twelve-byte header.
        const Bytes packet = from_hex(concat(start, "00070000000000000001", rest));
        // A packet that is not read and one without payload both come out as empty bytes, so an
        // empty `voice` stands for either.
        const auto read = read_rtp_voice(packet);
        EXPECT_EQ(read ? to_bytes(read->payload) : Bytes(), from_hex(voice)) << start << ' ' << rest;
    }
}

TEST(Web_Media, ReportsNameEachTalker) {
    const Stream_Alias talkers[]{{1, 2, 3, 4}, {22}, {333}};
    // After its id, a talker's numbers fill the RTP timestamp, packet count and byte count of its
    // sender report. Descriptions end in one to four zero bytes to reach a multiple of four: "1"
    // needs one, "333" three, and "22", which already ends on a boundary, a whole word.
    EXPECT_THAT(buildStreamAliasReports(talkers),
                ElementsAre(from_hex("80c80006000000010000000000000000000000020000000300000004"
                                     "80c80006000000160000000000000000000000000000000000000000"
                                     "80c800060000014d0000000000000000000000000000000000000000"
                                     "83ca0008"
                                     "0000000101013100"
                                     "000000160102323200000000"
                                     "0000014d0103333333000000")));
}

struct Srtp : testing::TestWithParam<Srtp_Profile> {
    // Declared first, so that it is constructed before both states and destroyed after them.
    Srtp_Library library;
    Strp_State server{{GetParam(), {1}, {2}}};
    Strp_State browser{{GetParam(), {2}, {1}}};
};

TEST_P(Srtp, ReportsOfAnySizeFitADatagramAndDescribeEverybody) {
    std::vector<Stream_Alias> talkers;
    std::vector<std::string> expected;
    // Tries 0 to 129 talkers. That is more than the 31 descriptions which one packet's count can
    // hold, and the names grow from four digits to five at 10000.
    for (std::uint16_t id = 9940; id < 10070; ++id) {
        std::vector<std::string> described;
        for (Packet& report : buildStreamAliasReports(talkers)) {
            ASSERT_TRUE(is_rtcp(report));
            for (Byte_View rest = report; !rest.empty();) {
                const bool is_description = rest[1] == 202;
                // Sender reports are walked too, for the returned size that leads to the next
                // packet in the datagram.
                rest = rest.subspan(walk_sdes(rest, [&](std::uint32_t ssrc, std::uint8_t item, std::string_view text) {
                    if (is_description) described.push_back(concat(ssrc, sdes_item_name(item), text));
                }));
            }
            // Protection encrypts and lengthens the report, so the contents are read before it and
            // the size is checked after it.
            ASSERT_TRUE(server.protect(report));
            ASSERT_LE(report.size(), largest_datagram);
        }
        ASSERT_EQ(described, expected);
        talkers.push_back({id});
        expected.push_back(concat(id, "CNAME", id));
    }
}

TEST_P(Srtp, TheLargestVoiceFitsAndIsTakenOnceAndUnchanged) {
    EXPECT_FALSE(build_rtp({}, Bytes(1451)));
    const Packet plain = *build_rtp({.talker = 5, .sequence_number = 9}, Bytes(1450, 0xaa));
    Packet sent = plain;
    ASSERT_TRUE(server.protect(sent));
    // 12 bytes of header and 1450 of voice make 1462; the authentication tag adds 10 or 4.
    EXPECT_THAT(sent, SizeIs(GetParam() == Srtp_Profile::SRTP_AES128_CM_HMAC_SHA1_80 ? 1472 : 1466));

    Packet forged = sent, replayed = sent;
    // The forgery goes first: if a failed check marked the sequence number as seen, the genuine
    // packet would then be refused as a replay.
    forged[100] ^= 1;
    EXPECT_FALSE(browser.unprotect(forged));
    EXPECT_EQ(browser.last_status(), srtp_err_status_auth_fail);
    EXPECT_TRUE(browser.unprotect(sent));
    EXPECT_EQ(sent, plain);
    EXPECT_FALSE(browser.unprotect(replayed));
}

TEST_P(Srtp, ATalkerMayBeginItsNumberingAnew) {
    // The same number again, then one far behind it, must still be protected.
    for (const int number : {5000, 5000, 1}) {
        Packet packet = *build_rtp({.talker = 5, .sequence_number = static_cast<std::uint16_t>(number)}, Bytes(20));
        EXPECT_TRUE(server.protect(packet)) << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Web_Media, Srtp,
                         testing::Values(Srtp_Profile::SRTP_AES128_CM_HMAC_SHA1_80,
                                         Srtp_Profile::SRTP_AES128_CM_HMAC_SHA1_32));

} // namespace
} // namespace com::zentravox::test
