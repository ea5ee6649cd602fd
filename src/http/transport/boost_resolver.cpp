/*
 * Resolves a connection's host and port and passes on the endpoints of the wanted IP version. The
 * mutex covers starting and cancelling on the shared resolver, but not the completion, which runs
 * later on the I/O context and may therefore call resolve again.
 */
#include "http/transport/boost_resolver.hpp"

#include <string>
#include <utility>

namespace com::zentravox::http {
namespace {

using boost::asio::ip::tcp;
using enum RequestResponseError;

Endpoints of_version(Options::IPVersion wanted, const tcp::resolver::results_type& results) {
    using enum Options::IPVersion;
    Endpoints endpoints;
    for (const tcp::endpoint endpoint : results) {
        if (wanted == both || wanted == (endpoint.address().is_v4() ? ipv4 : ipv6)) endpoints.push_back(endpoint);
    }
    return endpoints;
}

} // namespace

void BoostResolver::resolve(const Options& options, const ConnectionIdentifier& identifier, Completion completion) {
    auto on_resolved = [version = options.ip_version, completion = std::move(completion)](
                           const boost::system::error_code& error, const tcp::resolver::results_type& results) {
        // Told apart from real failures, so that a cancelled lookup is not reported as
        // RESOLVE_ERROR.
        if (error == boost::asio::error::operation_aborted) return completion(CANCELED, {});
        if (error) return completion({RESOLVE_ERROR, error.message()}, {});
        completion(OK, of_version(version, results));
    };
    const std::lock_guard lock(m_mutex);
    // The port is passed as digits, such as "443", and numeric_service prevents a lookup of it as
    // a service name.
    m_resolver.async_resolve(identifier.connect_host, std::to_string(identifier.connect_port),
                             tcp::resolver::numeric_service | tcp::resolver::address_configured,
                             std::move(on_resolved));
}

void BoostResolver::cancel() {
    const std::lock_guard lock(m_mutex);
    m_resolver.cancel();
}

} // namespace com::zentravox::http
