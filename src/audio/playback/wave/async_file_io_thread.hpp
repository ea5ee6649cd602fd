#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/playback/wave/async_buffer.hpp"
#include "common/threads/thread_spawn.hpp"

// The threads behind AsyncFile. Lock order: a file's callback lock, its state lock, the I/O thread's, the pool's.

namespace com::zentravox::audio {

inline constexpr const char* async_file_log_channel = "asyncfile";

/// An open file. Its handle and a request in flight share it, so the descriptor is closed when both are gone.
struct Async_File_State {
    using Completion = std::function<void(bool success, std::uint32_t bytes, std::shared_ptr<IAsyncBuffer>)>;

    ~Async_File_State();

    int descriptor = -1;

    /// Held while a completion runs, and while the file is being closed.
    std::recursive_mutex callback_mutex;

    std::mutex state_mutex;
    Completion completion; ///< Set while a request is in flight whose file has not been closed.

    // These belong to whoever has the request: the requester, then the I/O thread, then a worker.
    std::shared_ptr<IAsyncBuffer> buffer;
    std::uint32_t remaining = 0;
    std::uint32_t done = 0;
    std::atomic<bool> failed = false;
};

/// Runs the completions of ended requests, so that a slow one delays no read.
class ASyncFileWorkThreadPool {
public:
    ASyncFileWorkThreadPool();
    ~ASyncFileWorkThreadPool();

    void post(std::shared_ptr<Async_File_State> file);

private:
    void run();
    std::shared_ptr<Async_File_State> wait_for_file();

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::shared_ptr<Async_File_State>> m_queue;
    bool m_terminate = false;

    std::array<ThreadSpawnHandle, 2> m_workers;
};

/// Reads for all files that have a request in flight. It must outlive them.
class ASyncFileIOThread {
public:
    ASyncFileIOThread();
    ~ASyncFileIOThread();

    /// False if the process had no descriptors left for us.
    bool add_operation(std::shared_ptr<Async_File_State> file, std::uint32_t bytes);

    /// Makes the file's request come back soon, as failed.
    void cancel_operation(Async_File_State& file);

private:
    using Files = std::vector<std::shared_ptr<Async_File_State>>;

    void run();
    bool collect_unfinished(Files& files);
    void read_ready(const Files& files);
    void wake();

    ASyncFileWorkThreadPool m_pool;
    int m_wake_reader = -1;
    int m_wake_writer = -1;

    std::mutex m_mutex;
    Files m_ops;
    bool m_terminate = false;

    ThreadSpawnHandle m_thread;
};

} // namespace com::zentravox::audio
