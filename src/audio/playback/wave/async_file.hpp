#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/playback/wave/async_file_io_thread.hpp"

namespace com::zentravox::audio {

/// A file that is read without blocking, one request at a time.
class AsyncFile {
public:
    using Completion = Async_File_State::Completion;

    enum Read_Result { IO_STARTED, IO_WASBUSY, IO_FAILED };

    /// Opens a file by its UTF-8 name. A failure is logged, and leaves a handle that is not open.
    AsyncFile(ASyncFileIOThread& io, std::string_view name);
    AsyncFile(const AsyncFile&) = delete;
    AsyncFile& operator=(const AsyncFile&) = delete;

    /// Cancels a request, or waits for a completion that is running on another thread. None starts afterwards.
    /// A file may be closed from within its own completion.
    ~AsyncFile();

    bool is_open() const { return m_PrivData != nullptr; }

    /// In bytes, as it is now.
    std::uint64_t size() const;

    /// Once started, a read is completed on a worker thread: with all its bytes, or as failed with none.
    /// The completion may place the next request.
    Read_Result read(std::uint64_t offset, std::uint32_t bytes, std::shared_ptr<IAsyncBuffer> dest,
                     Completion completion);

private:
    ASyncFileIOThread& m_io;
    const std::shared_ptr<Async_File_State> m_PrivData;
};

} // namespace com::zentravox::audio
