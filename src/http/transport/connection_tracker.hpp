#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "http/transport/https_connection.hpp"

namespace com::zentravox::http {

/// Knows every connection of one factory and decides how it ends. It lives as long as any of them does.
class BoostConnectionTracker : public std::enable_shared_from_this<BoostConnectionTracker> {
public:
    /// Null once the shutdown has begun.
    std::shared_ptr<HttpConnection> adopt(std::unique_ptr<BoostHttpConnectionHTTPS> connection);

    /// Gives the connections two seconds to end by themselves, closes their sockets, and gives them one more.
    /// @param wait  False if they cannot make progress meanwhile.
    void shutdown(bool wait);

private:
    /// The last holder has let go. An idle TLS connection says goodbye first; any other is deleted at once.
    void dispose_connection(BoostHttpConnectionHTTPS* connection);
    void after_shutdown(BoostHttpConnectionHTTPS* connection);

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::set<BoostHttpConnectionHTTPS*> m_connections; ///< Those in use and those that are closing.
    bool m_accepting = true;
};

} // namespace com::zentravox::http
