#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "http/core/executor_interface.hpp"
#include "http/core/io_result.hpp"
#include "http/core/options.hpp"

namespace com::zentravox::http {

/// The key under which connections are made and pooled.
struct ConnectionIdentifier {
    std::string connect_host; ///< The proxy if there is one, else the target.
    std::string target_host;
    std::uint16_t connect_port = 0;
    std::uint16_t target_port = 0;
    bool use_tls = false;

    /// Only TLS ties a connection to its target: plain requests share a proxy's connections whatever theirs is.
    bool operator<(const ConnectionIdentifier& other) const {
        const auto route = std::tie(connect_host, connect_port, use_tls);
        const auto other_route = std::tie(other.connect_host, other.connect_port, other.use_tls);
        if (route != other_route) return route < other_route;
        return use_tls && std::tie(target_host, target_port) < std::tie(other.target_host, other.target_port);
    }
};

/// One connection as the protocol engine sees it. Buffers are lent until their operation completes.
///
/// No completion may run under a lock that cancel() takes, nor inside cancel().
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    enum class ShutdownType { read, write, both };

    virtual ~HttpConnection() = default;

    /// The callback is told when the connection has been kept alive for too long without a request.
    virtual void set_idle_timeout_callback(std::function<void(HttpConnection*)> callback) = 0;

    /// Begins a use under these options; a connection that was kept alive completes without any traffic.
    virtual void async_connect(IO_Completion completion, const Options& options) = 0;
    virtual void async_handshake(IO_Completion completion) = 0;
    /// A successful read of no bytes is the end of the stream.
    virtual void async_read_some(std::span<char> buffer, Read_Completion completion) = 0;
    /// Completes when all the data is written.
    virtual void async_write(std::string_view data, IO_Completion completion) = 0;
    /// On an encrypted connection this closes the TLS layer, whatever the type.
    virtual void async_shutdown(ShutdownType type, IO_Completion completion) = 0;

    /// Ends every pending operation and closes the connection for good.
    virtual void cancel() = 0;

    /// Whether the connection waits for another request.
    virtual bool is_done_and_open() const = 0;
    /// Connecting counts as a use, so this is 2 during the first request.
    virtual std::uint32_t use_count() const = 0;
    /// Ends a use. The idle time in seconds and the number of requests are the server's limits, or 0 if it named none.
    virtual void set_done(bool keep_alive, std::uint32_t timeout, std::uint32_t max) = 0;
    virtual bool is_encrypted() const = 0;
};

/// A transport: the source of connections, and of the executor on which completions run.
class HttpConnectionFactory {
public:
    using Completion = std::function<void(const std::shared_ptr<HttpConnection>&, const IOResult&)>;

    virtual ~HttpConnectionFactory() = default;

    /// Reports a connection that is not yet connected, or none and an error.
    virtual void createConnection(const Options& options, const ConnectionIdentifier& identifier,
                                  Completion completion) = 0;
    virtual std::shared_ptr<ExecutorInterface> get_executor_interface() const = 0;
    /// Closes all connections and refuses new ones.
    virtual void shutdown() = 0;
};

} // namespace com::zentravox::http
