#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "http/tls/ssl_stream.hpp"
#include "http/transport/boost_resolver.hpp"
#include "http/transport/connection_base.hpp"

namespace com::zentravox::http {

/// A connection over TCP, which reads and writes through the TLS layer once that is up.
///
/// Any thread may call it. The socket is touched only on the stream's strand, so closing never races with a step, and
/// no completion runs inside the starting call. A pending step keeps the stream alive, but not the connection.
class BoostHttpConnectionSock : public BoostHttpConnectionBase {
public:
    BoostHttpConnectionSock(boost::asio::io_context& io, std::shared_ptr<const Tls_Context> tls_context,
                            Options options, ConnectionIdentifier identifier, std::weak_ptr<BoostResolver> resolver);
    ~BoostHttpConnectionSock() override;

    /// @throws std::runtime_error if a use has begun and not ended.
    void async_connect(IO_Completion completion, const Options& options) override;
    void async_read_some(std::span<char> buffer, Read_Completion completion) override;
    void async_write(std::string_view data, IO_Completion completion) override;
    void cancel() override;

    /// Closes the socket, which aborts the pending steps, and leaves the state as it is.
    void close();

protected:
    /// Runs an operation on the strand, unless the state is final: then the completion is told so instead.
    void start(const IO_Completion& completion, std::function<void(ssl_stream&)> operation);

    /// The handler for a step of the stream. It reports a failure of that step under the given code.
    /// @param on_success  Runs before the completion, with m_mutex held and the connection alive.
    ssl_stream::Handler finishing(IO_Completion completion, RequestResponseError failure,
                                  std::function<void()> on_success = {});

private:
    std::weak_ptr<BoostHttpConnectionSock> weak_self();
    void post(IO_Completion completion, IOResult result);
    void on_resolved(const IOResult& result, Endpoints endpoints, IO_Completion completion);
    /// Tries the addresses in turn, on a fresh socket each, and reports the last one's error.
    void connect_to_first_of(Endpoints endpoints, const IO_Completion& completion);
    IOResult on_read_some(const boost::system::error_code& error, std::size_t count);

    const std::weak_ptr<BoostResolver> m_resolver;
    const std::shared_ptr<ssl_stream> m_stream;
};

} // namespace com::zentravox::http
