#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "audio/capture/throttled_logging.hpp"

namespace com::zentravox::audio {

/// Cuts a stream that arrives in blocks of any length into chunks of one length.
class Buffer_Chunker {
public:
    using Samples = std::span<const std::int16_t>;
    using Chunk_Callback = std::function<void(Samples)>;

    /// Sizes are in samples. `capacity` limits what is held while a block is joined to the leftovers of earlier ones.
    Buffer_Chunker(std::size_t capacity, std::size_t chunk_size, Chunk_Callback on_chunk);

    /// Hands out every chunk that `data` completes; without leftovers, straight from `data`.
    /// An empty block is handed on as an empty chunk.
    void chunk(Samples data);

private:
    /// Returns the samples that make no whole chunk.
    Samples hand_out(Samples data) const;
    void hold(Samples data);

    std::size_t m_capacity;
    std::size_t m_chunk_size;
    Chunk_Callback m_on_chunk;
    std::vector<std::int16_t> m_held;
    Throttled_Logging m_logging;
};

} // namespace com::zentravox::audio
