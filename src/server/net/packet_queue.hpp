#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "common/packet/incoming_packet.hpp"

namespace com::zentravox::queue {

/// Queues of received packets, each with threads of its own, so that one kind of packet never waits for another.
class Packet_Queue {
public:
    /// The packets that may wait in one queue. Anybody can send them, so there has to be an end.
    static constexpr std::size_t capacity = 4096;

    using Task = std::function<void(IncomingPacket)>;

    /// @param task  Runs on the queues' threads, once for each packet.
    explicit Packet_Queue(Task task);
    ~Packet_Queue();

    /// Starts a queue's threads. False for an ID that is taken, and after `stop`.
    bool registerQueue(std::uint32_t id, std::uint8_t thread_count);

    /// False, and the packet is dropped, if the queue is full, unknown or stopped.
    bool addToQueue(std::uint32_t id, IncomingPacket packet);

    /// Waits for the tasks that are running, and drops the packets that wait.
    void stop();

private:
    class Thread_Pool;

    const Task m_task;

    std::mutex m_mutex; ///< Guards what follows.
    std::map<std::uint32_t, std::unique_ptr<Thread_Pool>> m_queues;
    bool m_stopped = false;
};

} // namespace com::zentravox::queue
