#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/macos/frame_ring.hpp"

namespace com::zentravox::audio {

/// The last two blocks that a device has played, for the capture devices that cancel their echo. Each of those reads
/// at a position of its own. Any thread may call.
class EchoBuffer {
public:
    EchoBuffer(std::size_t block_frames, std::size_t channels)
        : m_block_frames(block_frames), m_ring(2 * block_frames, channels) {}

    /// More than one block is ignored.
    void write(std::span<const std::int16_t> samples);

    /// Replaces `samples` by exactly that many frames, or answers false. A reader's first call only registers it.
    bool read(const std::string& reader, std::size_t frames, std::vector<std::int16_t>& samples);

private:
    struct EchoReader {
        std::uint64_t position = 0;
        std::size_t available = 0;
        int overflow_count = 0;
    };

    void add_reader(const std::string& reader);
    void limit_backlog(EchoReader& reader) const;

    const std::size_t m_block_frames;

    std::mutex m_mutex;
    Frame_Ring m_ring;
    std::uint64_t m_written = 0;
    std::map<std::string, EchoReader> m_readers;
};

} // namespace com::zentravox::audio
