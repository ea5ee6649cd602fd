#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

namespace com::zentravox {

/// Owns a running thread. Destroying it without a join detaches the thread.
class ThreadSpawnHandle {
public:
    ThreadSpawnHandle() = default;
    explicit ThreadSpawnHandle(pthread_t thread) : m_thread(thread) {}
    ThreadSpawnHandle(ThreadSpawnHandle&& other) noexcept : m_thread(std::exchange(other.m_thread, std::nullopt)) {}
    ThreadSpawnHandle& operator=(ThreadSpawnHandle other) noexcept {
        m_thread.swap(other.m_thread);
        return *this;
    }
    ~ThreadSpawnHandle();

    bool joinable() const { return m_thread.has_value(); }

    /// Waits for the thread to end, if there is one.
    void join();

private:
    std::optional<pthread_t> m_thread;
};

inline constexpr std::size_t default_stack_size = 1024 * 1024;

/// Starts a thread with a chosen stack size, which `std::thread` cannot.
[[nodiscard]] ThreadSpawnHandle ThreadSpawn(std::function<void()> body, std::size_t stack_size = default_stack_size);

template <class Object>
[[nodiscard]] ThreadSpawnHandle ThreadSpawn(Object* object, void (Object::*body)(),
                                            std::size_t stack_size = default_stack_size) {
    return ThreadSpawn([object, body] { (object->*body)(); }, stack_size);
}

} // namespace com::zentravox
