#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "http/revocation/background_action.hpp"

namespace com::zentravox3::integrations {

/// Repeats one request later, unless the application has gone into the background meanwhile. Any thread may call it.
class Background_Subscriptions final : public zv_common::IBackground_Action {
public:
    explicit Background_Subscriptions(boost::asio::io_context& io) : m_timer(io) {}

    /// Replaces the request that is waiting. It runs on the context's thread.
    void async_request_in(std::chrono::seconds delay, std::function<void()> request);

    /// Drops the request that is waiting, which `resume` does not bring back.
    void stop() override;
    void resume() override;

private:
    std::mutex m_mutex;
    bool m_running = true;
    boost::asio::steady_timer m_timer;

    /// The wait refers to it weakly, because cancelling misses a wait that has just ended.
    std::shared_ptr<std::function<void()>> m_request;
};

} // namespace com::zentravox3::integrations
