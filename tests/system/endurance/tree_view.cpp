/*
 * Writes what a server or a client handler knows of its channels and clients as one text, so that
 * two views can be compared as plain strings. Both public functions hand the same template the
 * getters of their own library, with an adapter that puts the server or handler ID before the
 * other arguments.
 */
#include "system/endurance/tree_view.hpp"

#include <algorithm>
#include <sstream>

#include "system/rig/calls.hpp"

namespace com::zentravox::test {
namespace {

// Both sides read these same lists. A property added here must have the same value in both
// libraries, or equal trees would give different texts.
constexpr ChannelProperty channel_properties[]{CHANNEL_NAME,         CHANNEL_TOPIC,          CHANNEL_CODEC,
                                               CHANNEL_ORDER,        CHANNEL_FLAG_PERMANENT, CHANNEL_FLAG_DEFAULT,
                                               CHANNEL_CODEC_QUALITY};
constexpr ClientProperty client_properties[]{CLIENT_NICKNAME, CLIENT_UNIQUE_IDENTIFIER, CLIENT_META_DATA};

// The order in which a library lists its IDs must not show in the text.
auto sorted(auto ids) {
    std::ranges::sort(ids);
    return ids;
}

/// The two libraries have the same getters under different names.
std::string describe(auto get, auto channels, auto parent, auto channel_value, auto clients, auto client_value) {
    std::ostringstream text;
    for (const std::uint64_t channel : sorted(get(channels))) {
        // For example "channel 2 below 1", then the seven properties; the channel's clients follow
        // on indented lines.
        text << "channel " << channel << " below " << get(parent, channel);
        for (const auto property : channel_properties) text << " | " << get(channel_value, channel, property);
        for (const std::uint16_t client : sorted(get(clients, channel))) {
            text << "\n  client " << client;
            for (const auto property : client_properties) text << " | " << get(client_value, client, property);
        }
        text << '\n';
    }
    return text.str();
}

} // namespace

std::string tree_of_server(std::uint64_t server) {
    return describe([=](auto getter, auto... arguments) { return from_server(getter, server, arguments...); },
                    zvxserver_getChannelList, zvxserver_getParentChannelOfChannel, zvxserver_getChannelVariableAsString,
                    zvxserver_getChannelClientList, zvxserver_getClientVariableAsString);
}

std::string tree_of_handler(std::uint64_t handler) {
    return describe([=](auto getter, auto... arguments) { return from_client(getter, handler, arguments...); },
                    zvxclient_getChannelList, zvxclient_getParentChannelOfChannel, zvxclient_getChannelVariableAsString,
                    zvxclient_getChannelClientList, zvxclient_getClientVariableAsString);
}

} // namespace com::zentravox::test
