#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "audio/playback/wave/async_file.hpp"
#include "audio/playback/wave/wave_format.hpp"

namespace com::zentravox::audio {

/// Reads a RIFF WAVE file without blocking, as interleaved 16-bit samples. One operation runs at a time.
///
/// An operation either returns an error or calls its callback once, on a worker thread. Destroying the reader cancels
/// that call, or waits for it.
class WaveReader {
public:
    using Init_Callback = std::function<void(Error)>;
    /// The samples are lent for the call. There are none after an error.
    using Samples_Callback = std::function<void(Error, std::span<const std::int16_t> samples)>;

    WaveReader(ASyncFileIOThread& io, std::string_view path) : m_file(io, path) {}

    /// Walks the chunks up to the samples. The rest may be used once that has succeeded.
    Error initialize(Init_Callback callback);

    const Wave_Format& format() const { return m_format; }

    /// As the file declares it. A truncated one has fewer.
    std::uint32_t frame_count() const { return m_FrameCount; }

    Error readSamples(std::uint32_t first_frame, std::uint32_t frames, Samples_Callback callback);

private:
    /// A step of the walk. It answers `sound_need_more_data` when it has asked for the bytes of the next.
    using Step = Error (WaveReader::*)(Byte_View);

    Error walk_on(std::uint64_t offset, std::uint32_t bytes, Step next);
    Error readHeader(Byte_View header);
    Error readNextChunk(Byte_View chunk_header);
    Error read_format(Byte_View contents);
    Error read_chunk_header();

    void readSamples_callback(bool success, IAsyncBuffer& buffer);

    Wave_Format m_format;
    std::uint32_t m_FrameCount = 0;
    std::uint64_t m_Position = 0; ///< Of the next chunk during the walk, and of the first sample after it.
    bool m_Init = false;
    bool m_FormatOk = false;
    bool m_Ok = false;
    Init_Callback m_InitCallback;
    Samples_Callback m_BufferReadCallback;

    AsyncFile m_file; ///< Last, so that it is closed while its completion can still use the rest.
};

} // namespace com::zentravox::audio
