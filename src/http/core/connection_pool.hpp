#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "http/core/connection.hpp"

namespace com::zentravox::http {

/// What a request holds while it uses a connection. Letting go of it gives the connection back to its pool.
struct HttpConnectionInfo {
    std::shared_ptr<HttpConnection> connection;
    ConnectionIdentifier identifier;
};

/// Hands out connections: the one that has been idle longest for the same destination, or else a new one.
/// Always held by a shared pointer.
class HttpConnectionPool : public std::enable_shared_from_this<HttpConnectionPool> {
public:
    using Callback = std::function<void(const std::shared_ptr<HttpConnectionInfo>&, const IOResult&)>;

    explicit HttpConnectionPool(std::unique_ptr<HttpConnectionFactory> factory);

    /// Reports exactly once, with a connection or with an error, and never under the pool's lock.
    void getConnection(const std::string& host, std::uint16_t port, bool use_tls, bool force_new,
                       const Options& options, Callback callback);

    /// Drops the idle connections, keeps no more, and shuts the factory down.
    void shutdown();

    HttpConnectionFactory* get_factory() const { return m_factory.get(); }

private:
    using Idle_Connections = std::multimap<ConnectionIdentifier, std::shared_ptr<HttpConnection>>;

    std::shared_ptr<HttpConnection> take_idle(const ConnectionIdentifier& identifier);
    std::shared_ptr<HttpConnectionInfo> lend(HttpConnectionInfo info);
    std::shared_ptr<HttpConnectionInfo> connectionCreated(HttpConnectionInfo info);
    void connectionReturned(const HttpConnectionInfo& info);
    void connection_idle_timeout(const HttpConnection* connection, const ConnectionIdentifier& identifier);

    const std::unique_ptr<HttpConnectionFactory> m_factory;

    std::mutex m_mutex;
    Idle_Connections m_idle_connections;
    bool m_running = true;
};

} // namespace com::zentravox::http
