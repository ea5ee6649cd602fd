#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <mutex>
#include <vector>

#include "http/core/connection.hpp"

namespace com::zentravox::http {

using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;

/// Finds the addresses to connect to, for all connections of one factory. Any thread may use it.
class BoostResolver {
public:
    using Completion = std::function<void(const IOResult&, Endpoints)>;

    explicit BoostResolver(boost::asio::io_context& io) : m_resolver(io) {}

    /// Reports the addresses of the families that the options allow, in the system's order. That may be none.
    void resolve(const Options& options, const ConnectionIdentifier& identifier, Completion completion);

    /// Ends the pending resolutions with CANCELED.
    void cancel();

private:
    std::mutex m_mutex;
    boost::asio::ip::tcp::resolver m_resolver;
};

} // namespace com::zentravox::http
