/*
 * Encodes synthetic speech and noise, and judges the packets by their size and by what stock
 * libraries decode from them, so an encoder is not measured by its own counterpart. Levels and
 * rates are compared within tolerances because these codecs are lossy. The last test covers
 * requests outside the supported range.
 */
#include <gmock/gmock.h>

#include "audio/capture/stock_decoder.hpp"
#include "audio/common/encode_base.hpp"

namespace com::zentravox::audio {
namespace {

std::unique_ptr<Encode_Base> encoder_for(CodecType codec, unsigned quality) {
    Error error;
    return create_encoder(1, codec, quality, error);
}

std::string setting(const Encode_Base& encoder, std::string_view key) {
    std::string value;
    // A failed lookup fails the test but does not end it; the empty text is then returned.
    EXPECT_EQ(encoder.getConfigValue(key, value), Error::ok);
    return value;
}

TEST(Encoders, StockLibrariesDecodeEveryCodecAtItsBitRate) {
    struct Case {
        CodecType codec;
        unsigned quality;
        const char* name;
        int bitrate;
    };
    const Case cases[]{
        {CODEC_SPEEX_NARROWBAND, 4, "Speex 8kHz Encoder", 8000},
        {CODEC_SPEEX_WIDEBAND, 8, "Speex 16kHz Encoder", 27800},
        {CODEC_SPEEX_ULTRAWIDEBAND, 10, "Speex 32kHz Encoder", 44000},
        {CODEC_CELT_MONO, 1, "CELT Mono 48kHz", 4000},
        {CODEC_CELT_MONO, 10, "CELT Mono 48kHz", 12000},
        {CODEC_OPUS_VOICE, 5, "OPUS Voice", 3072},
        {CODEC_OPUS_VOICE, 10, "OPUS Voice", 5632},
        {CODEC_OPUS_MUSIC, 10, "OPUS Music", 9900},
    };
    for (const auto& [codec, quality, name, bitrate] : cases) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(quality));
        const Codec_Format format = codec_formats[codec];
        // Created at quality 0 and raised afterwards, so the checks also show that setQuality
        // takes effect on an existing encoder.
        const auto encoder = encoder_for(codec, 0);
        encoder->setQuality(quality);
        EXPECT_EQ(setting(*encoder, "name"), name);
        EXPECT_EQ(setting(*encoder, "bitrate"), std::to_string(bitrate));

        const auto speech = test::synthetic_speech("Every codec carries these words", format.sample_rate);
        auto sound = test::interleave(std::vector(format.channels, speech));
        std::vector<Bytes> frames;
        double bytes = 0;
        // Takes whole frames only; a shorter rest at the end is left out.
        for (std::span rest(sound); std::ssize(rest) >= format.samples(); rest = rest.subspan(format.samples())) {
            frames.push_back(to_bytes(encoder->encodeSoundStream(rest.first(format.samples()))));
            bytes += static_cast<double>(frames.back().size());
        }
        // Speex states its rate in bits and the others in bytes: 8000 for Speex means 1000 bytes a
        // second, while 4000 for CELT is already in bytes.
        const double bytes_a_second = format.family == Codec_Family::speex ? bitrate / 8 : bitrate;
        const double tolerance = format.family == Codec_Family::opus ? 0.25 : 0.01; // Opus varies its rate.
        // The mean frame size times the frames in a second. For Opus at 3072 anything from 2304 to
        // 3840 passes.
        EXPECT_NEAR(bytes * voice_periods_per_second / frames.size(), bytes_a_second, tolerance * bytes_a_second);
        EXPECT_NEAR(test::level_db(decode_with_stock_library(codec, frames)), test::level_db(speech), 3);
    }
}

TEST(Encoders, TheLowestVoiceQualityKeepsEveryPacketSmall) {
    const auto encoder = encoder_for(CODEC_OPUS_VOICE, 0);
    for (unsigned seed = 0; seed < 20; ++seed) {
        // Loud noise is hard to compress, so it tests the upper limit on packet size. One encoder
        // takes all twenty in turn and so carries its state from packet to packet.
        auto noise = test::white_noise(960, 20000, seed);
        EXPECT_THAT(encoder->encodeSoundStream(noise).size(), testing::AllOf(testing::Gt(0u), testing::Le(11u)));
    }
}

TEST(Encoders, OddRequestsAreCappedOrRefused) {
    const auto encoder = encoder_for(CODEC_CELT_MONO, 255);
    // A quality above the highest is lowered to 10, not refused.
    EXPECT_EQ(setting(*encoder, "quality"), "10");

    std::string value = "untouched";
    // Keys are matched with their case, and a failed lookup leaves the caller's value alone.
    EXPECT_EQ(encoder->getConfigValue("Bitrate", value), Error::internal_encoder);
    EXPECT_EQ(value, "untouched");
    // One sample short of 960, which is 20 ms at 48 kHz. An incomplete frame gives no packet at
    // all.
    test::Samples short_frame(959);
    EXPECT_TRUE(encoder->encodeSoundStream(short_frame).empty());
}

} // namespace
} // namespace com::zentravox::audio
