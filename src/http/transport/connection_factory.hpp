#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>
#include <memory>

#include "http/core/connection.hpp"

namespace com::zentravox::http {

class BoostConnectionTracker;
class BoostResolver;
class Tls_Context;

/// The transport on an I/O context, which must outlive it.
class BoostHttpConnectionFactory final : public HttpConnectionFactory {
public:
    /// Loads the certificate store.
    /// @param[out] error  Why TLS could not be set up; the factory is then of no use.
    BoostHttpConnectionFactory(boost::asio::io_context& io, boost::system::error_code& error);
    ~BoostHttpConnectionFactory() override;

    /// The completion runs later, on the I/O context.
    void createConnection(const Options& options, const ConnectionIdentifier& identifier,
                          Completion completion) override;
    std::shared_ptr<ExecutorInterface> get_executor_interface() const override { return m_executor; }
    /// Waits up to three seconds for the connections to end, if another thread can run the I/O context meanwhile.
    void shutdown() override;

private:
    boost::asio::io_context& m_io;
    const std::shared_ptr<BoostResolver> m_resolver;
    const std::shared_ptr<const Tls_Context> m_tls_context;
    const std::shared_ptr<BoostConnectionTracker> m_tracker;
    const std::shared_ptr<ExecutorInterface> m_executor;
};

} // namespace com::zentravox::http
