/*
 * Builds a converter for one pair of formats and runs it over whole buffers. getConverter checks
 * the request first and then picks a template instance, so both bit depths are fixed at compile
 * time while the channel counts stay run-time values. Each sample passes through 16 bits: the
 * input format loads it, the channel mapping works on it, and the output format stores it. The
 * frame loops rely on the earlier checks for their divisions and offsets.
 */
#include "audio/format/sound_buffer_converter.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/format/samples.hpp"
#include "base/bytes.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

/// Reads one sample of a format as 16 bits, and writes it from them.
template <int bit_depth>
struct Sample_Format;

template <>
struct Sample_Format<8> {
    // Moves the midpoint from 128 to 0 and scales up: 0 gives -32768, 200 gives 18432 and 255
    // gives 32512.
    static std::int16_t load(const std::uint8_t* from) { return static_cast<std::int16_t>((*from - 128) * 256); }
    // The division truncates toward zero, so -255 to 255 all become 128. The ends still fit a
    // byte: -32768 gives 0 and 32767 gives 255.
    static void store(std::uint8_t* to, std::int16_t sample) { *to = static_cast<std::uint8_t>(sample / 256 + 128); }
};

template <>
struct Sample_Format<16> {
    static std::int16_t load(const std::uint8_t* from) {
        std::int16_t sample;
        std::memcpy(&sample, from, sizeof sample);
        return sample;
    }
    static void store(std::uint8_t* to, std::int16_t sample) { std::memcpy(to, &sample, sizeof sample); }
};

template <>
struct Sample_Format<24> {
    static std::int16_t load(const std::uint8_t* from) {
        // Takes the upper two of the three bytes; the lowest is dropped without rounding.
        return static_cast<std::int16_t>(load_little_endian<std::uint16_t>(from + 1));
    }
    static void store(std::uint8_t* to, std::int16_t sample) {
        to[0] = 0;
        store_little_endian(to + 1, static_cast<std::uint16_t>(sample));
    }
};

template <>
struct Sample_Format<32> {
    static constexpr float full_scale = 32767;

    static std::int16_t load(const std::uint8_t* from) {
        float value;
        std::memcpy(&value, from, sizeof value);
        // 1.0 gives 32767 and -1.0 gives -32767; louder input such as 1.5 is clipped instead of
        // wrapping around.
        return saturate_sample(value * full_scale);
    }
    static void store(std::uint8_t* to, std::int16_t sample) {
        const float value = sample / full_scale;
        std::memcpy(to, &value, sizeof value);
    }
};

template <int in_bits, int out_bits>
class Depth_Converter final : public SoundBufferConverter {
public:
    Depth_Converter(int in_count, int out_count) : SoundBufferConverter(in_bits, in_count, out_bits, out_count) {}

    void convert(const void* input, void* output, int frames) const override {
        if (frames <= 0) return;
        const auto* from = static_cast<const std::uint8_t*>(input);
        auto* to = static_cast<std::uint8_t*>(output);
        // With equal counts the frames do not matter: one flat loop serves any number of channels.
        if (in_channels == out_channels) return convert_samples(from, to, std::size_t(frames) * in_channels);
        for (; frames > 0; --frames, from += in_channels * in_bytes, to += out_channels * out_bytes) {
            // The counts differ here, so an output that is not mono has at least two channels, and
            // both stores of map_front_pair stay inside the frame.
            out_channels == 1 ? average_frame(from, to) : map_front_pair(from, to);
        }
    }

private:
    using In = Sample_Format<in_bits>;
    using Out = Sample_Format<out_bits>;
    static constexpr std::size_t in_bytes = in_bits / 8;
    static constexpr std::size_t out_bytes = out_bits / 8;

    static void convert_samples(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) Out::store(to + i * out_bytes, In::load(from + i * in_bytes));
    }

    void average_frame(const std::uint8_t* from, std::uint8_t* to) const {
        std::int32_t sum = 0;
        for (int channel = 0; channel < in_channels; ++channel) sum += In::load(from + channel * in_bytes);
        // An average of 16-bit values fits 16 bits again, so the cast loses nothing: 100, 200 and
        // -50 give 250 / 3 = 83.
        Out::store(to, static_cast<std::int16_t>(sum / in_channels));
    }

    void map_front_pair(const std::uint8_t* from, std::uint8_t* to) const {
        Out::store(to, In::load(from));
        // A mono frame has no second sample; the next one in memory belongs to the following
        // frame.
        Out::store(to + out_bytes, In::load(in_channels == 1 ? from : from + in_bytes));
        // Nothing clears the output beforehand, so the remaining channels are silenced here. Going
        // through store gives 128 for 8-bit output.
        for (int channel = 2; channel < out_channels; ++channel) Out::store(to + channel * out_bytes, 0);
    }
};

template <int device_bits>
std::unique_ptr<SoundBufferConverter> make_converter(bool to_device, int in_channels, int out_channels) {
    if (to_device) return std::make_unique<Depth_Converter<16, device_bits>>(in_channels, out_channels);
    return std::make_unique<Depth_Converter<device_bits, 16>>(in_channels, out_channels);
}

/// Formats come from devices, so a failed check is not critical.
bool require(bool holds, const char* condition, int line) {
    // Handing the result back lets the && chain in can_convert stop at the first failed check, so
    // one request logs one record.
    if (!holds) Log_Channel{}.error("Assertion \"", condition, "\" failed at " __FILE__ ":", line, "; ");
    return holds;
}

#define REQUIRE(condition) require(condition, #condition, __LINE__)

// Counts of 0 can pass the channel rule, as equal counts or next to a 1, so the sign has its own
// check; average_frame divides by the input count.
bool can_convert(int in_bit_depth, int in_channels, int out_bit_depth, int out_channels) {
    return REQUIRE(in_bit_depth == 16 || out_bit_depth == 16) &&
           REQUIRE(in_bit_depth == 8 || in_bit_depth == 16 || in_bit_depth == 24 || in_bit_depth == 32) &&
           REQUIRE(out_bit_depth == 8 || out_bit_depth == 16 || out_bit_depth == 24 || out_bit_depth == 32) &&
           REQUIRE(in_channels == 1 || out_channels == 1 || in_channels == 2 || out_channels == 2 ||
                   in_channels == out_channels) &&
           REQUIRE(in_channels > 0 && out_channels > 0) &&
           (in_bit_depth != out_bit_depth || REQUIRE(in_channels != out_channels));
}

#undef REQUIRE

} // namespace

std::unique_ptr<SoundBufferConverter> SoundBufferConverter::getConverter(int in_bit_depth, int in_channels,
                                                                         int out_bit_depth, int out_channels) {
    if (!can_convert(in_bit_depth, in_channels, out_bit_depth, out_channels)) return nullptr;
    // With 16 bits on both sides this is true as well; the switch then sees 16 and takes the
    // default case, which no other depth reaches after the checks.
    const bool to_device = in_bit_depth == internal_bit_depth;
    switch (to_device ? out_bit_depth : in_bit_depth) {
        case 8: return make_converter<8>(to_device, in_channels, out_channels);
        case 24: return make_converter<24>(to_device, in_channels, out_channels);
        case 32: return make_converter<32>(to_device, in_channels, out_channels);
        default: return make_converter<16>(to_device, in_channels, out_channels);
    }
}

} // namespace com::zentravox::audio
