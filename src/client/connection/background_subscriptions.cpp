#include "client/connection/background_subscriptions.hpp"

#include <utility>

namespace com::zentravox3::integrations {

void Background_Subscriptions::async_request_in(std::chrono::seconds delay, std::function<void()> request) {
    const std::lock_guard lock(m_mutex);
    if (!m_running) return;
    m_request = std::make_shared<std::function<void()>>(std::move(request));
    m_timer.expires_after(delay);
    m_timer.async_wait([waiting = std::weak_ptr(m_request)](const boost::system::error_code& error) {
        if (const auto due = waiting.lock(); due && !error) (*due)();
    });
}

void Background_Subscriptions::stop() {
    const std::lock_guard lock(m_mutex);
    m_running = false;
    m_request.reset();
    m_timer.cancel();
}

void Background_Subscriptions::resume() {
    const std::lock_guard lock(m_mutex);
    m_running = true;
}

} // namespace com::zentravox3::integrations
