#pragma once

#include <optional>
#include <string>

#include "client/connection/connection_services.hpp"
#include "common/packet/endpoint.hpp"
#include "log/log.hpp"

namespace com::zentravox::client {

/// The endpoint of a literal address, or the first that a host name resolves to; the resolver may take seconds.
/// A failure is logged.
std::optional<ZV_Endpoint_Both> find_server(boost::asio::io_context& io, const std::string& address, unsigned port,
                                            const Log_Channel& log);

} // namespace com::zentravox::client
