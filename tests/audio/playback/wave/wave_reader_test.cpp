#include "audio/playback/wave/wave_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "support/hex.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "support/wave_bytes.hpp"

namespace com::zentravox::audio {
namespace {

using namespace test;
using testing::ElementsAre;

constexpr std::uint16_t pcm = 1;
constexpr std::uint16_t floats = 3;

std::string extensible(std::uint16_t channels, std::uint32_t mask, std::uint16_t valid_bits = 16,
                       std::uint16_t sub_format = pcm, std::uint16_t extension_size = 22) {
    return wave_format(0xFFFE, channels, 48000, 16) + little_endian(extension_size, valid_bits, mask, sub_format) +
           std::string(text_of(from_hex("000000001000800000aa00389b71")));
}

std::string wave(const std::string& format, const std::string& data = "") {
    return riff(chunk("fmt ", format) + chunk("data", data));
}

class Wave_Reader : public testing::Test {
protected:
    /// Reads all of a file into `samples`.
    Error read(const std::string& contents) {
        write_file(folder / "file.wav", contents);
        Mailbox<Error> results;
        WaveReader reader(io, (folder / "file.wav").string());
        if (const Error error = reader.initialize([&](Error result) { results.post(result); })) return error;
        if (const Error error = results.next().value()) return error;
        const Error refusal = reader.readSamples(0, reader.frame_count(), [&](Error result, Sample_View read) {
            samples.assign(read.begin(), read.end());
            results.post(result);
        });
        return refusal ? refusal : results.next().value();
    }

    Temp_Folder folder;
    ASyncFileIOThread io;
    Samples samples;
};

TEST_F(Wave_Reader, tells_what_is_wrong_with_a_file) {
    const Error invalid = Error::invalid_wave_file;
    const Error unsupported = Error::wave_file_type_not_supported;
    const Error unreadable = Error::read_error_in_wave;
    const std::string format = wave_format(pcm, 2, 48000, 16);
    const auto changed = [](std::string text, std::size_t offset) { return ++text[offset], text; };
    const struct {
        const char* name;
        std::string contents;
        Error result;
    } cases[]{
        {"empty", "", unreadable},
        {"no RIFF", changed(wave(format), 0), invalid},
        {"no WAVE", changed(wave(format), 8), unsupported},
        {"data first", riff(chunk("data", "1234") + chunk("fmt ", format)), invalid},
        {"no data", riff(chunk("fmt ", format)), unreadable},
        {"huge foreign chunk", riff(chunk("LIST", "", 0xFFFFFFFF) + chunk("fmt ", format)), unreadable},
        {"huge format chunk", riff(chunk("fmt ", format + std::string(40, '\0'), 0xFFFFFFF8)), unreadable},
        {"huge data chunk", riff(chunk("fmt ", format) + chunk("data", "1234", 0xFFFFFFFF)), unreadable},
        {"short format", wave(format.substr(0, 14)), unsupported},
        {"long format", wave(format + std::string(101, 'x')), Error::ok},
        {"compressed", wave(wave_format(2, 1, 48000, 16)), unsupported},
        {"no channels", wave(wave_format(pcm, 0, 48000, 16)), unsupported},
        {"six plain channels", wave(wave_format(pcm, 6, 48000, 16)), unsupported},
        {"rate 0", wave(wave_format(pcm, 1, 0, 16)), unsupported},
        {"huge rate", wave(wave_format(pcm, 1, 0x7FFFFFFF, 8)), unsupported},
        {"0 bits", wave(wave_format(pcm, 1, 48000, 0)), unsupported},
        {"12 bits", wave(wave_format(pcm, 1, 48000, 12)), unsupported},
        {"16-bit floats", wave(wave_format(floats, 1, 48000, 16)), unsupported},
        {"wrong byte rate", wave(changed(format, 8)), invalid},
        {"wrong block align", wave(changed(format, 12)), invalid},
        {"six extensible channels", wave(extensible(6, 0x3F)), Error::ok},
        {"too few speakers", wave(extensible(6, 0x1F)), unsupported},
        {"32 channels", wave(extensible(32, 0xFFFFFFFF)), unsupported},
        {"too many valid bits", wave(extensible(2, 3, 17)), unsupported},
        {"foreign sub-format", wave(extensible(2, 3, 16, 2)), unsupported},
        {"wrong extension size", wave(extensible(2, 3, 16, pcm, 24)), unsupported},
        {"short extension", wave(extensible(2, 3).substr(0, 39)), unsupported},
    };
    for (const auto& expected : cases) EXPECT_EQ(read(expected.contents), expected.result) << expected.name;

    EXPECT_EQ(WaveReader(io, (folder / "missing").string()).initialize([](Error) { ADD_FAILURE(); }),
              Error::could_not_open_wave_file);
}

TEST_F(Wave_Reader, steps_over_foreign_chunks_and_their_padding) {
    const std::string format = chunk("fmt ", wave_format(pcm, 1, 8000, 16));
    ASSERT_EQ(
        read(riff(chunk("LIST", "odd") + format + chunk("fact", "") + chunk("data", "\1\2") + chunk("id3 ", "x"))),
        Error::ok);
    EXPECT_THAT(samples, ElementsAre(0x0201));
}

TEST_F(Wave_Reader, brings_every_width_to_16_bits) {
    read(wave(wave_format(pcm, 1, 8000, 8), std::string("\x00\x80\xFF", 3)));
    EXPECT_THAT(samples, ElementsAre(-32768, 0, 32512));
    read(wave(wave_format(pcm, 1, 8000, 24), "\x12\x34\x56\xFF\xFF\xFF"));
    EXPECT_THAT(samples, ElementsAre(0x5634, -1));
    read(wave(wave_format(pcm, 1, 8000, 32), "\x12\x34\x56\x78"));
    EXPECT_THAT(samples, ElementsAre(0x7856));

    std::string data;
    for (const float sample : {1.0F, -0.5F, 7.0F, -1e30F, std::numeric_limits<float>::quiet_NaN()}) {
        data += little_endian(std::bit_cast<std::uint32_t>(sample));
    }
    read(wave(wave_format(floats, 1, 8000, 32), data));
    EXPECT_THAT(samples, ElementsAre(32767, -16383, 32767, -32768, 0));
}

} // namespace
} // namespace com::zentravox::audio
