#pragma once

#include <cstddef>
#include <optional>

#include "base/bytes.hpp"

// The QuickLZ block format at level 1, in which long commands travel.

namespace com::zentravox {

inline constexpr std::size_t qlz_long_header_size = 9;

/// A compressor may make a block this much longer than its source.
inline constexpr std::size_t qlz_largest_growth = 400;

/// No block holds more than this many times its own size: the longest match, of 255 bytes, takes three.
inline constexpr std::size_t qlz_best_ratio = 85;

struct Qlz_Header {
    bool is_compressed;            ///< If not, the source follows as it is.
    std::size_t size_header;       ///< 3 or 9.
    std::size_t size_compressed;   ///< Of the whole block, this header included.
    std::size_t size_decompressed; ///< Of the source.
};

/// Nothing if the bytes are too few for a header.
std::optional<Qlz_Header> qlz_read_header(Byte_View block);

/// Appends the block of `source` to `destination`. A source that does not shrink is stored.
void qlz_compress(Byte_View source, Bytes& destination);

/// Fills `destination`, which must have the size that the header names. False for any block that is not sound.
[[nodiscard]] bool qlz_decompress(Byte_View block, Byte_Span destination);

} // namespace com::zentravox
