/*
 * Builds the shared parts of the transport and makes connections from them. Each new connection
 * goes through the tracker, which owns the decision how it ends and refuses it after the shutdown.
 * The parts are held by shared pointers, since connections may outlive the factory.
 */
#include "http/transport/connection_factory.hpp"

#include <boost/asio/post.hpp>
#include <utility>

#include "http/transport/boost_executor_interface.hpp"
#include "http/transport/connection_tracker.hpp"

namespace com::zentravox::http {

BoostHttpConnectionFactory::BoostHttpConnectionFactory(boost::asio::io_context& io, boost::system::error_code& error)
    : m_io(io),
      m_resolver(std::make_shared<BoostResolver>(io)),
      m_tls_context(make_tls_context(error)),
      m_tracker(std::make_shared<BoostConnectionTracker>()),
      m_executor(std::make_shared<BoostExecutorInterface>(io)) {}

BoostHttpConnectionFactory::~BoostHttpConnectionFactory() {
    m_resolver->cancel();
}

void BoostHttpConnectionFactory::createConnection(const Options& options, const ConnectionIdentifier& identifier,
                                                  Completion completion) {
    // Null after the shutdown, which the completion then sees as STATE_ERROR.
    auto connection = m_tracker->adopt(
        std::make_unique<BoostHttpConnectionHTTPS>(m_io, m_tls_context, options, identifier, m_resolver));
    boost::asio::post(m_io, [connection = std::move(connection), completion = std::move(completion)] {
        completion(connection, connection ? RequestResponseError::OK : RequestResponseError::STATE_ERROR);
    });
}

void BoostHttpConnectionFactory::shutdown() {
    // Blocking a thread of the context could hold up the very handlers that end the connections,
    // and a stopped context runs none.
    m_tracker->shutdown(/*wait=*/!m_io.stopped() && !m_io.get_executor().running_in_this_thread());
}

} // namespace com::zentravox::http
