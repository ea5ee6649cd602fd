#include "audio/capture/buffer_chunker.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "log/log.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::audio {

Buffer_Chunker::Buffer_Chunker(std::size_t capacity, std::size_t chunk_size, Chunk_Callback on_chunk)
    : m_capacity(capacity), m_chunk_size(chunk_size), m_on_chunk(std::move(on_chunk)) {
    ZVX_ASSERT(chunk_size > 0 && chunk_size <= capacity);
    m_held.reserve(capacity);
}

void Buffer_Chunker::chunk(Samples data) {
    m_logging.inc_loop();
    if (data.empty()) {
        m_on_chunk(data);
    } else if (m_held.empty()) {
        hold(hand_out(data));
    } else {
        hold(data);
        const Samples rest = hand_out(m_held);
        m_held.erase(m_held.begin(), m_held.end() - std::ssize(rest));
    }
}

Buffer_Chunker::Samples Buffer_Chunker::hand_out(Samples data) const {
    for (; data.size() >= m_chunk_size; data = data.subspan(m_chunk_size)) m_on_chunk(data.first(m_chunk_size));
    return data;
}

void Buffer_Chunker::hold(Samples data) {
    if (const std::size_t total = m_held.size() + data.size(); total > m_capacity) {
        m_logging.log("overflow", concat("capture chunk buffer overflow: ", total - m_capacity), LogLevel_DEVEL);
        // The oldest samples go.
        data = data.last(std::min(data.size(), m_capacity));
        m_held.erase(m_held.begin(), m_held.end() - static_cast<std::ptrdiff_t>(m_capacity - data.size()));
    }
    m_held.insert(m_held.end(), data.begin(), data.end());
}

} // namespace com::zentravox::audio
