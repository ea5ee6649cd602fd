/*
 * Binds a UDP socket on each default local address and registers the whole set with the transport
 * in one step. Both public overloads share that work and differ only in the port and in the label
 * that a failed bind is logged with. The result is all or nothing, except that addresses failing
 * with `no_protocol_option` are left out.
 */
#include "client/net/udp_client.hpp"

#include <cstdint>

#include <boost/system/system_error.hpp>

#include "common/net/local_addresses.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

constexpr Log_Channel logger{"UDPClient"};

} // namespace

template <class Describe>
std::vector<std::shared_ptr<GenericSocketData>> UDPClient::bind_all(TransmissionReceiveBase& owner, int port,
                                                                    Describe describe) {
    std::vector<std::shared_ptr<UDPSocketData>> sockets;
    for (const std::string& address : default_bind_addresses()) {
        const ZV_Endpoint_Both local = *ZV_Endpoint_Both::parse(address, static_cast<std::uint16_t>(port));
        try {
            sockets.push_back(std::make_shared<UDPSocketData>(io_context(), Role::client, local, owner));
        } catch (const boost::system::system_error& failure) {
            // Only this code skips an address; any other makes the whole call fail.
            if (failure.code() == boost::system::errc::no_protocol_option) continue;
            logger.error("could not bind ", describe(local), " error code", failure.code(), " ",
                         failure.code().message());
            // Drops the references held here to sockets bound earlier in the loop, none of which
            // has reached `add_sockets`.
            return {};
        }
    }
    // Needs no return: with nothing bound, the result is empty whatever `add_sockets` answers.
    if (sockets.empty()) logger.error("could not bind any default ip");
    if (!add_sockets(sockets)) return {};
    return {sockets.begin(), sockets.end()};
}

std::vector<std::shared_ptr<GenericSocketData>> UDPClient::registerClientPort(TransmissionReceiveBase& owner,
                                                                              int port) {
    return bind_all(owner, port,
                    [port](const ZV_Endpoint_Both& local) { return concat(local.get_ip_address(), " port ", port); });
}

std::vector<std::shared_ptr<GenericSocketData>> UDPClient::registerClientPort(TransmissionReceiveBase& owner) {
    return bind_all(owner, 0,
                    [](const ZV_Endpoint_Both& local) { return local.is_v4() ? "proto udp ipv4" : "proto udp ipv6"; });
}

} // namespace com::zentravox
