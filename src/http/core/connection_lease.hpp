#pragma once

#include <memory>
#include <mutex>

#include "http/core/connection_pool.hpp"

namespace com::zentravox::http {

/// A request's hold on its connection, and the one place where a cancellation from any thread meets its steps.
class Connection_Lease {
public:
    /// Ends the wait for the pool. A connection that comes after a cancellation is not kept.
    void accept(const std::shared_ptr<HttpConnectionInfo>& info);

    /// Null unless a connection is held.
    std::shared_ptr<HttpConnection> connection() const;

    /// The result that counts: after a cancellation that is CANCELED. On any failure the connection is let go.
    IOResult judge(const IOResult& result);

    /// Whether a failed write of the head earns the request its one new connection; if so, the wait for it begins.
    bool retry_after(const IOResult& result);

    /// Gives the connection back to the pool.
    void release();

    /// Cancels the pending step. While the request waits for the pool there is none to fail, so the caller must report
    /// the cancellation: then the answer is true, once.
    [[nodiscard]] bool cancel();
    bool canceled_while_waiting() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<HttpConnectionInfo> m_connection_info;
    bool m_retried = false;
    bool m_canceled = false;
    bool m_waiting_for_connection = true;
    bool m_canceled_while_waiting = false;
};

} // namespace com::zentravox::http
