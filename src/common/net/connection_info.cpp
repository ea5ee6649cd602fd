#include "common/net/connection_info.hpp"

#include <cmath>

#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/properties/property_tables.hpp"
#include "strings/concat.hpp"

namespace com::zentravox {

namespace {

constexpr std::uint64_t other_side_lifetime = 5000;
constexpr std::uint64_t record_lifetime = 700;

constexpr std::string_view server_to_client_loss = "connection_server2client_packetloss";
constexpr std::string_view client_to_server_loss = "connection_client2server_packetloss";

struct Counter_Item {
    std::string_view name;
    std::uint64_t Traffic_Counters::*counter;
};

constexpr std::array counter_items{
    Counter_Item{"connection_packets_sent", &Traffic_Counters::packets_sent},
    Counter_Item{"connection_bytes_sent", &Traffic_Counters::bytes_sent},
    Counter_Item{"connection_packets_received", &Traffic_Counters::packets_received},
    Counter_Item{"connection_bytes_received", &Traffic_Counters::bytes_received},
};

struct Rate_Item {
    std::string_view name;
    std::uint32_t span;
    std::uint64_t Bandwidth::*direction;
};

constexpr std::array rate_items{
    Rate_Item{"connection_bandwidth_sent_last_second", Traffic_Statistics::last_second, &Bandwidth::outgoing},
    Rate_Item{"connection_bandwidth_sent_last_minute", Traffic_Statistics::last_minute, &Bandwidth::outgoing},
    Rate_Item{"connection_bandwidth_received_last_second", Traffic_Statistics::last_second, &Bandwidth::incoming},
    Rate_Item{"connection_bandwidth_received_last_minute", Traffic_Statistics::last_minute, &Bandwidth::incoming},
};

/// The receiver adds up the total for itself.
void add_without_total(ParameterBuilder& report, std::string_view name, auto value_of) {
    for (const auto category : traffic_categories) {
        if (category != Traffic_Category::total) report.add(concat(name, suffix_of(category)), value_of(category));
    }
}

void add_loss(ParameterBuilder& report, const Packet_Loss& loss) {
    for (const auto category : traffic_categories) {
        report.add(concat(server_to_client_loss, suffix_of(category)), loss[index_of(category)]);
    }
}

} // namespace

std::string render_connection_info(const Round_Trip& round_trip, const Traffic_Statistics& statistics) {
    ParameterBuilder report;
    if (round_trip.has_ping()) {
        report.add("connection_ping", static_cast<float>(round_trip.ping()));
        report.add("connection_ping_deviation", round_trip.deviation());
    }
    for (const auto& item : counter_items) {
        add_without_total(report, item.name,
                          [&](auto category) { return statistics.counters(category).*item.counter; });
    }
    add_loss(report, statistics.loss());
    for (const auto& item : rate_items) {
        add_without_total(report, item.name,
                          [&](auto category) { return statistics.bandwidth(category, item.span).*item.direction; });
    }
    return report.getResult();
}

std::string render_loss_report(const Packet_Loss& loss) {
    ParameterBuilder report("connectioninfoautoupdate");
    add_loss(report, loss);
    return report.getResult();
}

Error Peer_Report::read_server_part(const ParameterParser& report, std::uint64_t now) {
    if (auto error = report.get("connection_client_ip", m_other_side.ip)) return error;
    if (auto error = report.get("connection_client_port", m_other_side.port)) return error;
    if (auto error = read_loss(report, client_to_server_loss)) return error;
    if (auto error = report.get("connection_idle_time", m_other_side.idle_time)) return error;
    m_RemoteInfoTime = now;
    return Error::ok;
}

Error Peer_Report::read_client_loss(const ParameterParser& report) {
    return read_loss(report, server_to_client_loss);
}

Error Peer_Report::read_loss(const ParameterParser& report, std::string_view prefix) {
    Packet_Loss loss;
    for (const auto category : traffic_categories) {
        if (auto error = report.get(concat(prefix, suffix_of(category)), loss[index_of(category)])) return error;
    }
    set_loss(loss);
    return Error::ok;
}

void Peer_Report::set_loss(const Packet_Loss& loss) {
    // A peer that has no figures itself says so by a negative one.
    m_RemotePacketLoss = loss[index_of(Traffic_Category::speech)] < 0 ? std::nullopt : std::optional(loss);
}

Error Peer_Report::read_whole(const ParameterParser& report, std::uint64_t packets_sent, std::uint64_t now) {
    if (!m_RemoteConnectionInfo) m_RemoteConnectionInfo.emplace(registeredConnectionVariables(m_role));
    if (auto error = m_RemoteConnectionInfo->parsString(report, vf_public | vf_extended)) return error;

    const double limit = 1024.0 * static_cast<double>(packets_sent);
    Packet_Loss loss;
    for (std::size_t i = 0; i < loss.size(); ++i) {
        const double reported =
            m_RemoteConnectionInfo->getVariableAsDouble(CONNECTION_SERVER2CLIENT_PACKETLOSS_SPEECH + i);
        loss[i] =
            static_cast<float>(std::isfinite(static_cast<float>(reported)) && reported < limit ? reported : limit);
    }
    set_loss(loss);
    m_RemoteInfoTime = now;
    return Error::ok;
}

const Peer_Report::Other_Side* Peer_Report::other_side(std::uint64_t now) const {
    return is_younger_than(other_side_lifetime, now) ? &m_other_side : nullptr;
}

bool Peer_Report::is_current(std::uint64_t now) const {
    return is_younger_than(record_lifetime, now);
}

bool Peer_Report::is_younger_than(std::uint64_t age, std::uint64_t now) const {
    return m_RemoteInfoTime && *m_RemoteInfoTime + age >= now;
}

Variables Peer_Report::record() const {
    return m_RemoteConnectionInfo ? *m_RemoteConnectionInfo : Variables(registeredConnectionVariables(m_role));
}

} // namespace com::zentravox
