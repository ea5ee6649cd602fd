#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace com::zentravox::server {

/// The lock of one virtual server. It is recursive, because the host may call back from any of its callbacks.
class ServerLock {
public:
    /// @param before_release  Runs at each outermost release, while the lock is still held.
    explicit ServerLock(std::function<void()> before_release) : m_before_release(std::move(before_release)) {}

    void lock();
    void unlock();

private:
    const std::function<void()> m_before_release;

    std::recursive_mutex m_mutex;
    std::uint64_t m_depth = 0;
};

} // namespace com::zentravox::server
