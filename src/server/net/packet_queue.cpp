/*
 * Gives each registered ID a bounded queue whose worker threads run one common task on its
 * packets. `addToQueue` posts to the pool under the outer mutex; a worker takes the packet out
 * under the pool's own mutex and runs the task with neither held. Stopping is final: it empties
 * the map first and joins the workers afterwards.
 */
#include "server/net/packet_queue.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/scope_exit.hpp"
#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::queue {

class Packet_Queue::Thread_Pool {
public:
    Thread_Pool(std::uint32_t id, std::uint8_t thread_count, const Task& task) {
        // If starting a thread throws, the destructor does not run, and destroying a joinable
        // `std::thread` would end the process. This guard joins those already started.
        Scope_Exit out_of_threads([this] { stop(); });
        while (m_threads.size() < thread_count) {
            m_threads.emplace_back([this, id, &task] {
                ThreadHelper::setThreadName(concat("PacketQueue ", id));
                while (auto packet = next()) run(task, std::move(*packet));
            });
        }
        out_of_threads.release();
    }

    ~Thread_Pool() { stop(); }

    bool post(IncomingPacket packet) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_packets.size() >= capacity) return false;
            m_packets.push_back(std::move(packet));
        }
        m_changed.notify_one();
        return true;
    }

private:
    /// A failure costs one packet, and must not cost the host its process.
    static void run(const Task& task, IncomingPacket packet) try {
        task(std::move(packet));
    } catch (const std::exception& failure) {
        Log_Channel{"PktHandler"}.error("dropped a packet: ", failure.what());
    }

    /// Waits for a packet. Nothing means that it is time to stop.
    std::optional<IncomingPacket> next() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || !m_packets.empty(); });
        // Tested before the queue, so packets that still wait are dropped.
        if (m_stopped) return std::nullopt;
        std::optional packet(std::move(m_packets.front()));
        m_packets.pop_front();
        return packet;
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            // Set under the lock. Otherwise a worker that has just read false but does not sleep
            // yet could miss the notification, and `join` would never return.
            m_stopped = true;
        }
        m_changed.notify_all();
        for (auto& thread : m_threads) thread.join();
    }

    std::vector<std::thread> m_threads;

    std::mutex m_mutex; ///< Guards what follows.
    std::condition_variable m_changed;
    std::deque<IncomingPacket> m_packets;
    bool m_stopped = false;
};

Packet_Queue::Packet_Queue(Task task) : m_task(std::move(task)) {}

Packet_Queue::~Packet_Queue() {
    stop();
}

bool Packet_Queue::registerQueue(std::uint32_t id, std::uint8_t thread_count) {
    const std::lock_guard lock(m_mutex);
    if (m_stopped || m_queues.contains(id)) return false;
    m_queues.emplace(id, std::make_unique<Thread_Pool>(id, thread_count, m_task));
    return true;
}

bool Packet_Queue::addToQueue(std::uint32_t id, IncomingPacket packet) {
    const std::lock_guard lock(m_mutex);
    const auto queue = m_queues.find(id);
    // The lock is held while posting, so that `stop` cannot take the pool away meanwhile.
    return queue != m_queues.end() && queue->second->post(std::move(packet));
}

void Packet_Queue::stop() {
    // The pools end with this scope, after the lock, so that nobody who posts waits for their tasks.
    decltype(m_queues) pools;
    // Declared after `pools`, so it is released before they are destroyed. The other way round, a
    // task that calls `addToQueue` would wait for this lock while its own thread is being joined.
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    pools.swap(m_queues);
}

} // namespace com::zentravox::queue
