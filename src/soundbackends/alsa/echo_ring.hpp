#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace com::zentravox::soundbackend::alsa {

/// What one playback device has just played, for the capture devices that cancel its echo. Each of those reads at a
/// position of its own. The newest period is held back, because it has not sounded yet. Any thread may call.
class Echo_Ring {
public:
    Echo_Ring(std::size_t channels, std::size_t buffer_frames, std::size_t period_frames);

    /// Interleaved frames, no more than the device's buffer holds.
    void append(std::span<const std::int16_t> samples);

    /// Replaces `samples` by up to `wanted_frames`, and returns how many. A reader's first call only registers it.
    std::size_t read(const std::string& reader, std::size_t wanted_frames, std::vector<std::int16_t>& samples);

    /// Drops what the reader has not read.
    void register_reader(const std::string& reader);

    /// Drops everything, after a break in the playback.
    void reset();

private:
    struct Reader {
        std::uint64_t position = 0;
        int overflow_count = 0;
    };

    void limit_backlog(Reader& reader) const;

    /// All amounts and positions count samples. Positions never wrap; the index into `m_samples` does.
    const std::size_t m_channels;
    const std::size_t m_release_delay;
    const std::size_t m_max_backlog;

    std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    std::uint64_t m_written = 0;
    std::uint64_t m_released = 0;
    std::map<std::string, Reader> m_readers;
};

} // namespace com::zentravox::soundbackend::alsa
