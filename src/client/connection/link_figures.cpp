/*
 * Answers requests for a connection property from what the transport measures. The overload for
 * the wanted type first handles the properties that stand alone, then splits the rest into a group
 * and a traffic category. Whole numbers cover the traffic counters, floating point adds packet
 * loss and the ping deviation, and text serves the two addresses. An index that the type does not
 * serve ends in `invalid_parameter`.
 */
#include "client/connection/link_figures.hpp"

#include <optional>

#include <zentravox/properties.h>

namespace com::zentravox::client {
namespace {

// Most figures come in fours, one for each category of traffic.

Traffic_Category category_of(std::size_t index) {
    // With four categories, an index of 4n + 2 gives the third one. The order of
    // `traffic_categories` must therefore match the order of the properties within a group.
    return traffic_categories[index % traffic_categories.size()];
}

// Rounds down to the group's first index, 4n + 2 to 4n. The cases below name the first property of
// a group and match only while each group starts at a multiple of the number of categories.
std::size_t first_of_group(std::size_t index) {
    return index - index % traffic_categories.size();
}

// Empty for an index outside the traffic groups, so that a caller can tell this from a figure of
// 0.
std::optional<std::uint64_t> traffic_figure(const Connection& link, std::size_t index) {
    const Traffic_Category category = category_of(index);
    switch (first_of_group(index)) {
        case CONNECTION_PACKETS_SENT_SPEECH: return link.getPacketsSent(category);
        case CONNECTION_BYTES_SENT_SPEECH: return link.getBytesSent(category);
        case CONNECTION_PACKETS_RECEIVED_SPEECH: return link.getPacketsReceived(category);
        case CONNECTION_BYTES_RECEIVED_SPEECH: return link.getBytesReceived(category);
        case CONNECTION_BANDWIDTH_SENT_LAST_SECOND_SPEECH: return link.getBandwidthLastSecond(category).outgoing;
        case CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_SPEECH: return link.getBandwidthLastMinute(category).outgoing;
        case CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_SPEECH: return link.getBandwidthLastSecond(category).incoming;
        case CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_SPEECH: return link.getBandwidthLastMinute(category).incoming;
        default: return std::nullopt;
    }
}

// The flag tells the directions apart: true for server to client, false for client to server.
Error packet_loss(const Connection& link, std::size_t index, float& loss) {
    const Traffic_Category category = category_of(index);
    switch (first_of_group(index)) {
        case CONNECTION_PACKETLOSS_SPEECH: return link.getPacketloss(category, loss);
        case CONNECTION_SERVER2CLIENT_PACKETLOSS_SPEECH: return link.getOneWayPacketloss(category, true, loss);
        case CONNECTION_CLIENT2SERVER_PACKETLOSS_SPEECH: return link.getOneWayPacketloss(category, false, loss);
        default: return Error::invalid_parameter;
    }
}

// For figures that may not be available. The getter fills its own type, which is then converted;
// on an error `value` stays as it was.
template <class Measured, class Value>
Error measure(const Connection& link, Error (Connection::*getter)(Measured&) const, Value& value) {
    Measured measured{};
    if (auto error = (link.*getter)(measured)) return error;
    value = static_cast<Value>(measured);
    return Error::ok;
}

template <class Value>
Error answer(Value& value, const auto& figure) {
    value = static_cast<Value>(figure);
    return Error::ok;
}

} // namespace

// Converting to a whole number drops any fraction, so a ping of 20.7 would be read as 20.
Error read_link_figure(const Connection& link, std::size_t index, std::uint64_t& value) {
    switch (index) {
        case CONNECTION_PING: return measure(link, &Connection::getPing, value);
        case CONNECTION_CONNECTED_TIME: return answer(value, link.getConnectedTime());
        case CONNECTION_IDLE_TIME: return link.getIdleTime(value);
        case CONNECTION_CLIENT_PORT: return measure(link, &Connection::getOtherSideRemotePort, value);
        case CONNECTION_SERVER_PORT: return answer(value, link.getRemotePort());
        default: break;
    }
    const auto traffic = traffic_figure(link, index);
    return traffic ? answer(value, *traffic) : Error::invalid_parameter;
}

Error read_link_figure(const Connection& link, std::size_t index, double& value) {
    if (index == CONNECTION_PING) return measure(link, &Connection::getPing, value);
    if (index == CONNECTION_PING_DEVIATION) return measure(link, &Connection::getPingDeviation, value);
    if (const auto traffic = traffic_figure(link, index)) {
        // As floating point, the traffic figures are served for the total alone; the single
        // categories have to be read as whole numbers.
        return category_of(index) == Traffic_Category::total ? answer(value, *traffic) : Error::invalid_parameter;
    }
    float loss = 0;
    // Packet loss has no such limit: each category is served.
    if (auto error = packet_loss(link, index, loss)) return error;
    return answer(value, loss);
}

Error read_link_figure(const Connection& link, std::size_t index, std::string& value) {
    if (index == CONNECTION_CLIENT_IP) return link.getOtherSideRemoteIPAsString(value);
    if (index == CONNECTION_SERVER_IP) return answer(value, link.getRemoteEndpoint().get_bracketed_ip_address());
    return Error::invalid_parameter;
}

} // namespace com::zentravox::client
