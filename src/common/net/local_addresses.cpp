#include "common/net/local_addresses.hpp"

#include <algorithm>

#include <boost/asio/ip/udp.hpp>

#include "common/properties/property_tables.hpp"

namespace com::zentravox {

namespace {

std::vector<std::string> distinct_texts(const std::vector<ZV_Endpoint_Both>& endpoints,
                                        std::string (ZV_Endpoint_Both::*text_of)() const) {
    std::vector<std::string> texts;
    for (const auto& endpoint : endpoints) {
        std::string text = (endpoint.*text_of)();
        if (texts.empty() || texts.back() != text) texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace

std::vector<std::string> default_bind_addresses() {
    if (is_ipv6_available()) return {"0.0.0.0", "::"};
    return {"0.0.0.0"};
}

std::vector<ZV_Endpoint_Both> sorted_endpoints(std::vector<ZV_Endpoint_Both> endpoints) {
    std::ranges::sort(endpoints, std::less{}, &ZV_Endpoint_Both::as<boost::asio::ip::udp::endpoint>);
    return endpoints;
}

std::vector<std::string> to_binding_ips(const std::vector<ZV_Endpoint_Both>& endpoints) {
    return distinct_texts(endpoints, &ZV_Endpoint_Both::get_ip_address);
}

std::vector<std::string> to_binding_endpoints(const std::vector<ZV_Endpoint_Both>& endpoints) {
    return distinct_texts(endpoints, &ZV_Endpoint_Both::get_ip_address_and_port);
}

} // namespace com::zentravox
