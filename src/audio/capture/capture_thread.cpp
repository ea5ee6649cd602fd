/*
 * Passes blocks from the threads that call `enqueue` to one thread of its own, which runs the
 * processor on them in order. Both sides share the queue and its counters under one mutex. The
 * processor runs with that mutex released, so slow processing does not hold up a producer.
 * Destruction sets the stop flag, wakes the thread and joins it.
 */
#include "audio/capture/capture_thread.hpp"

#include <utility>

#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

std::size_t samples_in(const Capture_Process_Sound_Info& block) {
    return block.samples.size() + (block.echo_samples ? block.echo_samples->size() : 0);
}

} // namespace

// The thread may start before the constructor returns, so `m_thread` must stay the last member,
// after all that the thread uses.
Capture_Thread::Capture_Thread(Processor process)
    : m_process(std::move(process)), m_thread(ThreadSpawn(this, &Capture_Thread::thread_home)) {}

Capture_Thread::~Capture_Thread() {
    {
        const std::lock_guard lock(m_queue_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Capture_Thread::enqueue(Block block) {
    {
        const std::lock_guard lock(m_queue_mutex);
        m_queued_samples += samples_in(*block);
        m_queue.push_back(std::move(block));
        std::size_t dropped = 0;
        // With blocks of 960 samples, 546 blocks hold 524160 and fit; the 547th makes 525120 and
        // pushes out the oldest. The newest block stays even if it exceeds the limit alone.
        while (m_queued_samples > max_queued_samples && dropped + 1 < m_queue.size()) {
            m_queued_samples -= samples_in(*m_queue[dropped++]);
        }
        if (dropped > 0) {
            m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(dropped));
            m_dropped += dropped;
        }
    }
    m_wake.notify_one();
}

void Capture_Thread::thread_home() {
    ThreadHelper::setThreadName("zvx capture");
    ThreadHelper::setThreadPriorityCritical();
    // This list and the queue trade their storage, so neither allocates once it has grown.
    std::vector<Block> blocks;
    std::size_t dropped = 0;
    while (take_queue(blocks, dropped)) {
        if (dropped > 0) Log_Channel{"Capture_Manager"}.warning("capture queue overflow: dropped ", dropped, " blocks");
        for (const Block& block : blocks) m_process(*block);
        // The next swap makes this list the queue, so a block left here would be processed again.
        blocks.clear();
    }
}

bool Capture_Thread::take_queue(std::vector<Block>& blocks, std::size_t& dropped) {
    std::unique_lock lock(m_queue_mutex);
    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    blocks.swap(m_queue);
    m_queued_samples = 0;
    dropped = std::exchange(m_dropped, 0);
    return !m_stop;
}

} // namespace com::zentravox::audio
