#include "server/filetransfer/acceptors.hpp"

#include <utility>

#include <boost/asio/ip/v6_only.hpp>

#include "common/text/string_helper.hpp"

namespace com::zentravox::serverlib {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Socket_Error = boost::system::error_code;

constexpr int backlog = 4096;

bool is_unsupported_family(const Socket_Error& error) {
    return error == asio::error::no_protocol_option || error == asio::error::address_family_not_supported;
}

Socket_Error openAcceptor(asio::io_context& io, const asio::ip::address& address, bool logAll, Acceptors& acceptors) {
    const tcp::endpoint endpoint(address, acceptors.listening.port);
    tcp::acceptor socket(io);
    tcp::endpoint bound;
    Socket_Error error;
    socket.open(endpoint.protocol(), error);
    if (!error) socket.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error && address.is_v6()) socket.set_option(asio::ip::v6_only(true), error);
    if (!error) socket.bind(endpoint, error);
    if (!error) socket.listen(backlog, error);
    if (!error) bound = socket.local_endpoint(error);

    if (!error) {
        acceptors.sockets.push_back(std::move(socket));
        acceptors.listening.endpoints.emplace_back(bound);
        if (endpoint.port() == 0) acceptors.listening.port = bound.port();
    } else if (logAll || !is_unsupported_family(error)) {
        file_manager_log.error("bind failed on ", address.to_string(), ":", endpoint.port(),
                               "; reason: ", error.message());
    }
    return error;
}

Error bind_default_addresses(asio::io_context& io, Acceptors& acceptors) {
    const Socket_Error v4 = openAcceptor(io, asio::ip::address_v4::any(), false, acceptors);
    const Socket_Error v6 = openAcceptor(io, asio::ip::address_v6::any(), false, acceptors);
    if (v4 && v6) {
        file_manager_log.error("Could not bind filetransfer listen port on default addresses");
        return Error::no_network_port_available;
    }
    const Socket_Error failure = v4 ? v4 : v6;
    if (!failure || is_unsupported_family(failure)) return Error::ok;
    file_manager_log.error("filetransfer bind failed on ", v4 ? "0.0.0.0" : "::", ":", acceptors.listening.port,
                           "; reason: ", failure.message());
    return Error::no_network_port_available;
}

Error bind_listed_addresses(asio::io_context& io, const std::vector<std::string>& addresses, Acceptors& acceptors) {
    for (const std::string& text : addresses) {
        Socket_Error not_an_address;
        const asio::ip::address address = asio::ip::make_address(text, not_an_address);
        if (not_an_address) return Error::invalid_parameter;
        if (openAcceptor(io, address, true, acceptors)) return Error::no_network_port_available;
    }
    return Error::ok;
}

} // namespace

Error bindListeners(asio::io_context& io, const std::vector<std::string>& addresses, std::uint16_t port,
                    Acceptors& acceptors) {
    Acceptors opened{.listening = {.port = port}};
    if (auto error =
            addresses.empty() ? bind_default_addresses(io, opened) : bind_listed_addresses(io, addresses, opened))
        return error;

    std::vector<std::string> texts;
    for (const auto& endpoint : opened.listening.endpoints)
        texts.push_back(concat(endpoint.get_ip_address(), ":", endpoint.get_port()));
    file_manager_log.info("listening on ", StringHelper::merge(texts, ", "));
    acceptors = std::move(opened);
    return Error::ok;
}

} // namespace com::zentravox::serverlib
