/*
 * Turns an address and port into one endpoint, trying the text first as a literal, which needs no
 * lookup, and then through the blocking resolver. Each failure ends in a log entry and an empty
 * result.
 */
#include "client/connection/server_address.hpp"

#include <cstdint>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace com::zentravox::client {
namespace {

std::string without_brackets(const std::string& address) {
    // `[::1]` becomes `::1`, while `[]` has nothing inside and stays as it is.
    const bool bracketed = address.size() > 2 && address.front() == '[' && address.back() == ']';
    return bracketed ? address.substr(1, address.size() - 2) : address;
}

} // namespace

std::optional<ZV_Endpoint_Both> find_server(boost::asio::io_context& io, const std::string& address, unsigned port,
                                            const Log_Channel& log) {
    using Resolver = boost::asio::ip::udp::resolver;
    // Stands as the error when the port, such as 70000, does not fit 16 bits, because neither the
    // parse nor the lookup then runs.
    boost::system::error_code error = boost::asio::error::invalid_argument;
    Resolver::results_type found;
    if (std::in_range<std::uint16_t>(port)) {
        if (auto literal = ZV_Endpoint_Both::parse(without_brackets(address), static_cast<std::uint16_t>(port))) {
            return literal;
        }
        found = Resolver(io).resolve(address, std::to_string(port), Resolver::address_configured, error);
    }
    if (error) {
        log.error("invalid ip address/hostname + port ", address, ' ', port, ", error: ", error, ' ', error.message());
    } else if (found.empty()) {
        log.error("no (valid) dns records found for hostname", address);
    } else {
        return found.begin()->endpoint();
    }
    return std::nullopt;
}

} // namespace com::zentravox::client
