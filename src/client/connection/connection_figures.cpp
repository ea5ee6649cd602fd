/*
 * Answers questions about connection figures from several sources and keeps the reports that the
 * server sends. `of_client` checks the login and the index, then reads the own figures from the
 * live link or the file transfers, and those of others from the cached reports. The cache is
 * filled when `processConnectionInfo` receives a report, which also tells the host that the
 * figures can be read. Locks are taken inside the public methods, and the private readers rely on
 * that.
 */
#include "client/connection/connection_figures.hpp"

#include <array>
#include <cmath>
#include <concepts>

#include "client/connection/link_figures.hpp"
#include "client/filetransfer/file_transfers.hpp"

namespace com::zentravox::client {
namespace {

// In milliseconds, the answer of `ping_deviation` whenever `of_client` gives an error.
constexpr double typical_ping_deviation = 16;

/// A report leaves these out when they are 0.
constexpr std::array never_kept{CONNECTION_IDLE_TIME, CONNECTION_CONNECTED_TIME, CONNECTION_FILETRANSFER_BANDWIDTH_SENT,
                                CONNECTION_FILETRANSFER_BANDWIDTH_RECEIVED};

/// Each follows the three figures of which it is the sum.
constexpr std::array totals{
    CONNECTION_PACKETS_SENT_TOTAL,
    CONNECTION_BYTES_SENT_TOTAL,
    CONNECTION_PACKETS_RECEIVED_TOTAL,
    CONNECTION_BYTES_RECEIVED_TOTAL,
    CONNECTION_BANDWIDTH_SENT_LAST_SECOND_TOTAL,
    CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_TOTAL,
    CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_TOTAL,
    CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_TOTAL,
};

// Relies on the layout of the property indexes: the parts lie directly before their total. With a
// total at index 13, the loop reads 10, 11 and 12, so parts of 100, 20 and 3 give 123. Whatever
// stood in the total is overwritten.
void add_up_totals(Variables& figures) {
    for (const std::size_t total : totals) {
        std::uint64_t sum = 0;
        for (std::size_t part = total - index_of(Traffic_Category::total); part < total; ++part) {
            sum += figures.getVariableAsUInt64(part);
        }
        figures.setVariableAsUInt64(total, sum);
    }
}

// A packet survives a round trip only if neither direction loses it, so the combined loss is 1 -
// (1 - down) * (1 - up), taking the two as independent. Losses of 0.1 and 0.2 give 0.28, not 0.3.
// The three groups of properties must list the categories in the same order, as one offset serves
// them all.
void combine_losses(Variables& figures) {
    for (const Traffic_Category category : traffic_categories) {
        const std::size_t offset = index_of(category);
        const double down = figures.getVariableAsDouble(CONNECTION_SERVER2CLIENT_PACKETLOSS_SPEECH + offset);
        const double up = figures.getVariableAsDouble(CONNECTION_CLIENT2SERVER_PACKETLOSS_SPEECH + offset);
        figures.setVariableAsDouble(CONNECTION_PACKETLOSS_SPEECH + offset, down + up - down * up);
    }
}

// Holds only while the file transfer properties stay next to each other in the enumeration.
bool is_of_file_transfers(std::size_t index) {
    return index >= CONNECTION_FILETRANSFER_BANDWIDTH_SENT && index <= CONNECTION_FILETRANSFER_BYTES_SENT_TOTAL;
}

} // namespace

template <class Value>
Error Connection_Figures::of_client(ClientID client, std::size_t index, Value& value) const {
    const auto lock = m_state.lock();
    if (!m_state.is_logged_in()) return Error::not_connected;
    // Every record here is built from the same table of properties, so the server's record can
    // vouch for an index of any client.
    if (!m_pServerConnectionVariables.prototype().is_registered(index)) return Error::invalid_parameter;
    // From here on, a reader that fails without writing leaves an empty value, not what the caller
    // passed in.
    value = {};
    const bool own = client == 0 || client == m_state.m_clientID;
    return own ? of_own_client(index, value) : of_other_client(client, index, value);
}

template <class Value>
Error Connection_Figures::of_own_client(std::size_t index, Value& value) const {
    // Text is not converted from a file transfer figure; a request for a string goes on to the
    // link whatever its index.
    if constexpr (!std::same_as<Value, std::string>) {
        if (is_of_file_transfers(index)) {
            double figure = 0;
            if (auto error = of_file_transfers(index, figure)) return error;
            // A whole number is rounded, not cut off: 1234.6 gives 1235. An infinite or undefined
            // rate becomes 0, because converting it to an integer would be undefined behaviour.
            if constexpr (std::integral<Value>) figure = std::isfinite(figure) ? std::round(figure) : 0;
            value = static_cast<Value>(figure);
            return Error::ok;
        }
    }
    const auto link = m_state.m_pPacketHandler.connection();
    return link ? read_link_figure(*link, index, value) : Error::not_connected;
}

template <class Value>
Error Connection_Figures::of_other_client(ClientID client, std::size_t index, Value& value) const {
    // Once a report is held it alone answers, even for a property that it lacks. The deviation
    // heard from voice packets is used only as long as there is no report.
    if (const auto cached = m_cachedConnectionInfo.find(client); cached != m_cachedConnectionInfo.end()) {
        const Variables& figures = cached->second;
        return figures.isVariableSet(index) ? read_property(figures, index, value) : Error::currently_not_possible;
    }
    if constexpr (std::same_as<Value, double>) {
        if (index == CONNECTION_PING_DEVIATION) return deviation_heard_from(client, value);
    }
    return Error::no_cached_connection_info;
}

// The template's body is visible only in this file, so other files can link to these three forms
// alone. A further value type needs a line here.
template Error Connection_Figures::of_client(ClientID, std::size_t, std::uint64_t&) const;
template Error Connection_Figures::of_client(ClientID, std::size_t, double&) const;
template Error Connection_Figures::of_client(ClientID, std::size_t, std::string&) const;

Error Connection_Figures::of_file_transfers(std::size_t index, double& value) const {
    File_Transfers* const files = m_state.services.file_manager;
    if (!files) return Error::invalid_server_connection_handler_id;
    Transfer_Traffic traffic;
    const Error error =
        files->get_server_bandwidth_info(m_state.m_serverConnectionHandlerID, m_state.services.clock.now(), traffic);
    // The order must match the property indexes, in which the received bytes come before the sent
    // ones. The caller has already checked the range with `is_of_file_transfers`; any other index
    // would read outside the array.
    const std::array figures{traffic.send_rate, traffic.receive_rate, static_cast<double>(traffic.bytes_received),
                             static_cast<double>(traffic.bytes_sent)};
    value = figures[index - CONNECTION_FILETRANSFER_BANDWIDTH_SENT];
    return error;
}

Error Connection_Figures::deviation_heard_from(ClientID id, double& value) const {
    const Client* client = m_state.client(id);
    if (!client) return Error::no_cached_connection_info;
    // The marker for an unknown deviation must be caught before the division, or it would come out
    // as a plausible number of milliseconds. A known value of 30 gives 10 ms.
    if (client->getLastLatencyDeviation() == Client::unknown_latency_deviation) return Error::currently_not_possible;
    value = client->getLastLatencyDeviation() / latency_steps_per_millisecond;
    return Error::ok;
}

double Connection_Figures::ping_deviation(ClientID client) const {
    double deviation = 0;
    return of_client(client, CONNECTION_PING_DEVIATION, deviation) ? typical_ping_deviation : deviation;
}

Error Connection_Figures::requestConnectionInfo(ClientID client, const char* return_code) {
    return m_sender.sendCommandPacket(ParameterBuilder("getconnectioninfo").add("clid", client), return_code);
}

// Afterwards the client counts as never reported, and reading its figures gives
// `no_cached_connection_info` until a new report comes, save for a deviation known from its voice.
Error Connection_Figures::cleanupCachedConnectionInfo(ClientID client) {
    const auto lock = m_state.lock();
    return m_cachedConnectionInfo.erase(client) != 0 ? Error::ok : Error::invalid_client_id;
}

Error Connection_Figures::processConnectionInfo(const ParameterParser& command) {
    const auto lock = m_state.lock();
    ClientID client = 0;
    if (auto error = command.get("clid", client)) return error;
    // For the own client, the report holds only the part that the server measures, so it is handed
    // to the link and not cached. If the link has already gone, the report is dropped without an
    // event.
    if (client == m_state.m_clientID) {
        const auto link = m_state.m_pPacketHandler.connection();
        if (!link) return Error::ok;
        if (auto error = link->clientSetServerGeneratedConnectionInfoPart(command)) return error;
    } else if (auto error = cache(client, command)) {
        return error;
    }
    m_state.events.post(&ClientUIFunctions::onConnectionInfoEvent, client);
    return Error::ok;
}

Error Connection_Figures::cache(ClientID client, const ParameterParser& report) {
    // Parsing into a fresh record keeps a report that fails to parse from spoiling the figures
    // already held.
    Variables reported = empty_record();
    if (auto error = reported.parsString(report, vf_all)) return error;

    // The first report is stored as it is; a later one is merged into the old figures.
    Variables& figures = m_cachedConnectionInfo.try_emplace(client, reported).first->second;
    figures.updateVariables(reported, vf_all);
    // Without this, a figure that has fallen to 0 would keep its old value: after a bandwidth of
    // 5000, a report that omits it must not leave 5000 standing.
    for (const auto index : never_kept) copy_property(reported, figures, index);
    // Both calculations come after the merge, so that they work on the figures as they now stand.
    add_up_totals(figures);
    combine_losses(figures);
    return Error::ok;
}

// The server asks for this side's measurements. Without a link there is nothing to tell, and no
// reply is sent.
Error Connection_Figures::processConnectionInfoRequest(const ParameterParser&) {
    if (const auto link = m_state.m_pPacketHandler.connection()) {
        m_sender.sendCommandPacket(
            ParameterBuilder("setconnectioninfo").insertPlainString(link->getConnectionInfoPropsString()));
    }
    return Error::ok;
}

// Unlike a client's report, this one is parsed straight into the lasting record, and no totals or
// combined losses are worked out for it.
Error Connection_Figures::processServerConnectionInfo(const ParameterParser& command) {
    const auto lock = m_state.lock();
    if (auto error = m_pServerConnectionVariables.parsString(command, vf_all)) return error;
    m_state.events.post(&ClientUIFunctions::onServerConnectionInfoEvent);
    return Error::ok;
}

} // namespace com::zentravox::client
