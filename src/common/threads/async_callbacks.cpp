#include "common/threads/async_callbacks.hpp"

#include <system_error>

#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox {

// Constructed before, and so destroyed after, the static objects of a host that is linked with us directly.
[[gnu::init_priority(1000)]] GlobcalAsyncCallbacks GlobcalAsyncCallbacks::_globcalAsyncCallbacks;

GlobcalAsyncCallbacks::~GlobcalAsyncCallbacks() {
    if (is_callback_thread()) {
        m_Thread.detach(); // The host has called exit() from a callback.
    } else if (m_Thread.joinable()) {
        stop();
    }
}

void GlobcalAsyncCallbacks::start() {
    if (m_Thread.joinable()) Log::assertion_failed("m_Thread==__null");
    const std::lock_guard lock(m_mutex);
    m_Thread = std::thread(&GlobcalAsyncCallbacks::run, this);
    m_thread_id = m_Thread.get_id();
    m_running = true;
}

void GlobcalAsyncCallbacks::stop() {
    if (is_callback_thread()) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    if (!m_Thread.joinable()) Log::assertion_failed("m_Thread!=__null");

    // Destroyed outside the lock, because what a call has captured may post as it goes.
    std::deque<std::function<void()>> dropped;
    std::unique_lock lock(m_mutex);
    m_running = false;
    dropped.swap(m_calls);
    lock.unlock();

    m_changed.notify_one();
    m_Thread.join();
    lock.lock();
    m_thread_id = {};
}

bool GlobcalAsyncCallbacks::is_callback_thread() const {
    const std::lock_guard lock(m_mutex);
    return m_thread_id == std::this_thread::get_id();
}

void GlobcalAsyncCallbacks::post(std::function<void()> call) {
    const std::lock_guard lock(m_mutex);
    if (!m_running || !call) return;
    m_calls.push_back(std::move(call));
    m_changed.notify_one();
}

void GlobcalAsyncCallbacks::run() {
    ThreadHelper::setThreadName("zvx callbacks");
    while (const auto call = next_call()) call();
}

std::function<void()> GlobcalAsyncCallbacks::next_call() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running || !m_calls.empty(); });
    if (!m_running) return {};
    auto call = std::move(m_calls.front());
    m_calls.pop_front();
    return call;
}

} // namespace com::zentravox
