#include "http/core/connection_pool.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox::http {

using enum RequestResponseError;

HttpConnectionPool::HttpConnectionPool(std::unique_ptr<HttpConnectionFactory> factory)
    : m_factory(std::move(factory)) {}

void HttpConnectionPool::getConnection(const std::string& host, std::uint16_t port, bool use_tls, bool force_new,
                                       const Options& options, Callback callback) {
    const ConnectionIdentifier identifier{.connect_host = options.uses_proxy() ? options.proxy_host : host,
                                          .target_host = host,
                                          .connect_port = options.uses_proxy() ? options.proxy_port : port,
                                          .target_port = port,
                                          .use_tls = use_tls};
    if (auto idle = force_new ? nullptr : take_idle(identifier)) {
        return callback(lend({std::move(idle), identifier}), OK);
    }

    auto on_created = [weak_pool = weak_from_this(), identifier, callback = std::move(callback)](
                          const std::shared_ptr<HttpConnection>& connection, const IOResult& result) {
        const auto pool = weak_pool.lock();
        if (!pool) return callback(nullptr, CANCELED);
        callback(result.ok() ? pool->connectionCreated({connection, identifier}) : nullptr, result);
    };
    m_factory->createConnection(options, identifier, std::move(on_created));
}

void HttpConnectionPool::shutdown() {
    Idle_Connections dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
        dropped.swap(m_idle_connections);
    }
    dropped.clear();
    m_factory->shutdown();
}

std::shared_ptr<HttpConnection> HttpConnectionPool::take_idle(const ConnectionIdentifier& identifier) {
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_idle_connections.equal_range(identifier);
    return first == last ? nullptr : std::move(m_idle_connections.extract(first).mapped());
}

std::shared_ptr<HttpConnectionInfo> HttpConnectionPool::lend(HttpConnectionInfo info) {
    return {new HttpConnectionInfo(std::move(info)), [weak_pool = weak_from_this()](HttpConnectionInfo* returned) {
                const std::unique_ptr<HttpConnectionInfo> owner(returned);
                if (const auto pool = weak_pool.lock()) pool->connectionReturned(*returned);
            }};
}

std::shared_ptr<HttpConnectionInfo> HttpConnectionPool::connectionCreated(HttpConnectionInfo info) {
    info.connection->set_idle_timeout_callback(
        [weak_pool = weak_from_this(), identifier = info.identifier](HttpConnection* connection) {
            if (const auto pool = weak_pool.lock()) pool->connection_idle_timeout(connection, identifier);
        });
    return lend(std::move(info));
}

void HttpConnectionPool::connectionReturned(const HttpConnectionInfo& info) {
    if (!info.connection->is_done_and_open()) return;
    const std::lock_guard lock(m_mutex);
    if (m_running) m_idle_connections.emplace(info.identifier, info.connection);
}

void HttpConnectionPool::connection_idle_timeout(const HttpConnection* connection,
                                                 const ConnectionIdentifier& identifier) {
    Idle_Connections::node_type dropped_after_the_lock;
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_idle_connections.equal_range(identifier);
    const auto entry = std::find_if(first, last, [&](const auto& idle) { return idle.second.get() == connection; });
    if (entry != last) dropped_after_the_lock = m_idle_connections.extract(entry);
}

} // namespace com::zentravox::http
