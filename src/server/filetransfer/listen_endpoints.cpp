/*
 * Sorts addresses into kinds and uses them to choose which listening addresses a client is told to
 * connect to.
 */
#include "server/filetransfer/listen_endpoints.hpp"

#include <algorithm>

#include <boost/asio/ip/tcp.hpp>

#include "common/text/string_helper.hpp"

namespace com::zentravox::serverlib {

Address_Kind addressKind(const ZV_Endpoint_Both& address) {
    const auto ip = address.as<boost::asio::ip::tcp::endpoint>().address();
    if (ip.is_unspecified()) return Address_Kind::any;
    if (ip.is_loopback()) return Address_Kind::loopback;
    // `to_v6` throws for an IPv4 address, so the version is tested first.
    return ip.is_v6() && ip.to_v6().is_link_local() ? Address_Kind::link_local : Address_Kind::other;
}

std::string listenAddressesFor(const Listen_Endpoints& listening, const ZV_Endpoint_Both& clientAddress,
                               const ZV_Endpoint_Both& serverAddress) {
    const auto addresses_of = [&](Address_Kind kind) {
        std::vector<std::string> texts;
        for (const Listen_Endpoint& endpoint : listening.endpoints) {
            if (endpoint.is_v4() == clientAddress.is_v4() && addressKind(endpoint) == kind)
                texts.push_back(endpoint.get_ip_address());
        }
        return texts;
    };
    // A wildcard socket of the client's IP version already covers the address it is using.
    if (!addresses_of(Address_Kind::any).empty()) return {};

    auto candidates = addresses_of(addressKind(clientAddress));
    // A loopback client with no loopback socket to match is offered the `other` addresses, not the
    // link-local ones.
    if (candidates.empty()) candidates = addresses_of(Address_Kind::other);
    if (std::ranges::count(candidates, serverAddress.get_ip_address()) != 0) return {};
    return StringHelper::merge(candidates, ",");
}

} // namespace com::zentravox::serverlib
