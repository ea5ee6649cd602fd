#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "common/errors/error.hpp"
#include "log/log.hpp"
#include "server/filetransfer/listen_endpoints.hpp"

namespace com::zentravox::serverlib {

inline constexpr Log_Channel file_manager_log{"FileManager"};

struct Acceptors {
    std::vector<boost::asio::ip::tcp::acceptor> sockets;
    Listen_Endpoints listening; ///< One for each socket.
};

/// Listens on each address or, without any, on all addresses of the system. For port 0 the system picks one.
/// @return `invalid_parameter` for a text that is no address, or `no_network_port_available`.
Error bindListeners(boost::asio::io_context& io, const std::vector<std::string>& addresses, std::uint16_t port,
                    Acceptors& acceptors);

} // namespace com::zentravox::serverlib
