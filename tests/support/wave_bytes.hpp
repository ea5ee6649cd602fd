/*
 * Builds wave files in memory from the inside out: fields become little-endian bytes, chunks wrap
 * bytes, and the RIFF chunk wraps the others. Each piece is a plain string, so a test can join
 * them in a wrong order or with false sizes.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.hpp"
#include "support/audio_signal.hpp"

// The pieces of a wave file, for those that no tool would write.

namespace com::zentravox::test {

template <class... Fields>
std::string little_endian(Fields... fields) {
    Bytes bytes;
    (Byte_Writer(bytes).little_endian(fields), ...);
    return std::string(text_of(bytes));
}

// A declared size replaces only the number in the header. The contents and their padding still
// follow the true size: three bytes get one zero byte after them, which the size does not count.
inline std::string chunk(std::string_view id, const std::string& contents,
                         std::optional<std::uint32_t> declared_size = {}) {
    const auto size = static_cast<std::uint32_t>(contents.size());
    return std::string(id) + little_endian(declared_size.value_or(size)) + contents + std::string(size % 2, '\0');
}

inline std::string riff(const std::string& chunks) {
    return chunk("RIFF", "WAVE" + chunks);
}

/// The 16 bytes with which every format chunk begins.
inline std::string wave_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    // Two channels of 16 bits make frames of 4 bytes, so 192000 bytes a second at 48 kHz.
    const auto frame_size = static_cast<std::uint16_t>(channels * bits / 8);
    return little_endian(tag, channels, rate, rate * frame_size, frame_size, bits);
}

inline std::string pcm_wave(Sample_View samples, std::uint32_t rate = 48000, std::uint16_t channels = 1) {
    const std::string data(reinterpret_cast<const char*>(samples.data()), samples.size_bytes());
    return riff(chunk("fmt ", wave_format(1, channels, rate, 16)) + chunk("data", data));
}

} // namespace com::zentravox::test
