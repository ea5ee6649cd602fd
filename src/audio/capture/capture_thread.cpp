#include "audio/capture/capture_thread.hpp"

#include <utility>

#include "common/threads/thread_helper.hpp"

namespace com::zentravox::audio {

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
        m_queue.push_back(std::move(block));
    }
    m_wake.notify_one();
}

void Capture_Thread::thread_home() {
    ThreadHelper::setThreadName("zvx capture");
    ThreadHelper::setThreadPriorityCritical();
    // This list and the queue trade their storage, so neither allocates once it has grown.
    std::vector<Block> blocks;
    while (take_queue(blocks)) {
        for (const Block& block : blocks) m_process(*block);
        blocks.clear();
    }
}

bool Capture_Thread::take_queue(std::vector<Block>& blocks) {
    std::unique_lock lock(m_queue_mutex);
    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    blocks.swap(m_queue);
    return !m_stop;
}

} // namespace com::zentravox::audio
