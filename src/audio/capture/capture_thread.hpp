#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/capture/capture_process_sound_info.hpp"
#include "common/threads/thread_spawn.hpp"

namespace com::zentravox::audio {

/// The high-priority thread that processes captured blocks in their order, so that no backend's thread has to.
class Capture_Thread {
public:
    using Block = std::unique_ptr<Capture_Process_Sound_Info>;
    using Processor = std::function<void(const Capture_Process_Sound_Info&)>;

    /// What may wait, counting the echo reference too: about 5 s of 48 kHz stereo. A thread that has fallen this far
    /// behind its device loses the oldest blocks, whose sound would come too late to be sent anyway.
    static constexpr std::size_t max_queued_samples = 1 << 19;

    explicit Capture_Thread(Processor process);

    /// Waits for the blocks that the thread has taken, and drops those that are still queued.
    ~Capture_Thread();

    void enqueue(Block block);

private:
    void thread_home();
    /// Waits for blocks and takes them all. False when the thread is to end.
    bool take_queue(std::vector<Block>& blocks, std::size_t& dropped);

    const Processor m_process;

    std::mutex m_queue_mutex;
    std::condition_variable m_wake;
    std::vector<Block> m_queue;
    std::size_t m_queued_samples = 0;
    /// Since the thread last took the queue.
    std::size_t m_dropped = 0;
    bool m_stop = false;

    ThreadSpawnHandle m_thread;
};

} // namespace com::zentravox::audio
