#include "server/extras/events/event_objects.hpp"

#include <cstdio>
#include <span>
#include <stdexcept>

#include "log/log.hpp"
#include "server/extras/events/rendered_properties.hpp"

namespace com::zentravox::event_objects {
namespace {

using namespace std::chrono;

Json time_property(std::uint64_t unix_time) {
    constexpr sys_seconds end_of_four_digit_years = sys_days(year(10000) / January / 1);
    if (std::cmp_greater_equal(unix_time, end_of_four_digit_years.time_since_epoch().count())) {
        throw std::out_of_range("Year is out of valid range: 1400..9999");
    }
    return timestamp(sys_seconds(seconds(unix_time)));
}

Json property(const Variables& record, std::size_t index) {
    switch (record.getVariableType(index)) {
        case vt_int: return record.getVariableAsInt(index);
        case vt_uint:
        case vt_uint64: return record.getVariableAsUInt64(index);
        case vt_bool: return record.getVariableAsBool(index);
        case vt_double: return record.getVariableAsDouble(index);
        default: return record.getVariableAsString(index);
    }
}

Json output_vars(const Variables& record, std::span<const std::size_t> indices) try {
    Json vars;
    for (const std::size_t index : indices) {
        const std::string_view name = record.prototype().getVariableName(index);
        const std::string key(name.substr(name.find('_') + 1));
        const bool is_time = key == "created" || key == "lastconnected";
        vars[key] = is_time ? time_property(record.getVariableAsUInt64(index)) : property(record, index);
    }
    return vars;
} catch (const std::exception& error) {
    Log_Channel{}.warning("output_vars - ", error.what());
    return nullptr;
}

Json account_identity(const Client& client) {
    return {{"uid", client.getVariableAsString(CLIENT_UNIQUE_IDENTIFIER)},
            {"dbid", client.getVariableAsUInt64(CLIENT_DATABASE_ID)}};
}

Json channel_identity(const Channel& channel) {
    return {{"id", channel.getChannelID()}, {"uuid", channel.getVariableAsString(CHANNEL_UNIQUE_IDENTIFIER)}};
}

std::vector<ClientID> make_channelID_client_alias_vector(const Client& client, const Channel& channel) {
    const std::string identity = client.getVariableAsString(CLIENT_UNIQUE_IDENTIFIER);
    return channel.get_channel_client_list([&](const Client* other) {
        return other->getClientID() != client.getClientID() &&
               other->getVariableAsString(CLIENT_UNIQUE_IDENTIFIER) == identity;
    });
}

} // namespace

std::string timestamp(sys_time<microseconds> time) {
    const year_month_day date(floor<days>(time));
    const hh_mm_ss clock(time - floor<days>(time));
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%06d", int{date.year()},
                  unsigned{date.month()}, unsigned{date.day()}, static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
                  static_cast<int>(clock.subseconds().count()));
    const std::string_view full(text.data());
    return concat(full.substr(0, full.find(".000000")), 'Z');
}

Json named_server(const Variables& server) {
    return {{"id",
             {{"id", server.getVariableAsUInt64(VIRTUALSERVER_ID)},
              {"uid", server.getVariableAsString(VIRTUALSERVER_UNIQUE_IDENTIFIER)},
              {"uuid", server.getVariableAsString(VIRTUALSERVER_UUID)}}}};
}

Json named_client(const Client& client) {
    return {{"id", client_identity(client)}};
}

Json described_server(const Variables& server) {
    Json object = named_server(server);
    object["vars"] = output_vars(server, rendered_properties::server);
    return object;
}

Json described_channel(const Channel& channel) {
    return {{"id", channel_identity(channel)}, {"vars", output_vars(channel, rendered_properties::channel)}};
}

Json described_client(const Client& client) {
    return {{"id", client_identity(client)}, {"vars", output_vars(client, rendered_properties::client)}};
}

Json described_account(const Client& client) {
    return {{"id", account_identity(client)}, {"vars", output_vars(client, rendered_properties::client_summary)}};
}

Json client_identity(const Client& client) {
    Json identity = account_identity(client);
    identity["clid"] = client.getClientID();
    return identity;
}

Json place_of(const Client& client, const Channel& channel) {
    return {{"id", channel_identity(channel)}, {"client_aliases", make_channelID_client_alias_vector(client, channel)}};
}

Json reason(ReasonID reason, const std::string& message) {
    // clang-format off
    constexpr std::array texts{
        "none", "moved", "subscription", "lost connection", "kick channel", "kick server", "kick server ban",
        "server stop", "client disconnected", "channel update", "channel edit", "client disconnect server shutdown"};
    // clang-format on
    const auto index = static_cast<std::size_t>(reason);
    return {{"reason", index < texts.size() ? texts[index] : "unknown"}, {"message", message}};
}

} // namespace com::zentravox::event_objects
