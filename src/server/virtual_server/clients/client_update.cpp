#include "server/virtual_server/clients/client_update.hpp"

#include <algorithm>
#include <array>

#include "common/properties/property_tables.hpp"
#include "common/time/custom_timing.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

constexpr auto open_to_clients = std::to_array<std::size_t>({
    CLIENT_NICKNAME,
    CLIENT_INPUT_MUTED,
    CLIENT_OUTPUT_MUTED,
    CLIENT_INPUT_HARDWARE,
    CLIENT_OUTPUT_HARDWARE,
    CLIENT_INPUT_DEACTIVATED,
    CLIENT_META_DATA,
    CLIENT_IS_RECORDING,
    CLIENT_AWAY,
    CLIENT_AWAY_MESSAGE,
    CLIENT_FLAG_AVATAR,
    CLIENT_NICKNAME_PHONETIC,
    CLIENT_IS_CHANNEL_COMMANDER,
    CLIENT_BADGES,
    CLIENT_INTEGRATIONS,
    CLIENT_ACTIVE_INTEGRATIONS_INFO,
    CLIENT_USER_TAG,
});

constexpr auto open_to_the_server = std::to_array<std::size_t>({
    CLIENT_CHANNEL_GROUP_ID,
    CLIENT_SERVERGROUPS,
    CLIENT_TALK_POWER,
    CLIENT_IS_PRIORITY_SPEAKER,
    CLIENT_UNREAD_MESSAGES,
    CLIENT_NEEDED_SERVERQUERY_VIEW_POWER,
    CLIENT_ICON_ID,
    CLIENT_COUNTRY,
    CLIENT_MYZENTRAVOX_ID,
    CLIENT_MYZENTRAVOX_AVATAR,
    CLIENT_SIGNED_BADGES,
});

bool may_talk(const Client& client) {
    return client.getVariableAsInt(CLIENT_TALK_POWER) >=
               client.getClientChannel()->getVariableAsInt(CHANNEL_NEEDED_TALK_POWER) ||
           client.getVariableAsBool(CLIENT_IS_TALKER);
}

/// A client that may talk already has no use for a request to talk, nor for a grant: those can only be withdrawn.
bool may_set(const Client& client, const Variables& changes, std::size_t property, Update_Rights rights) {
    const bool privileged = rights == Update_Rights::privileged;
    switch (property) {
        case CLIENT_TALK_REQUEST: return !may_talk(client) || changes.getVariableAsUInt64(property) == 0;
        case CLIENT_TALK_REQUEST_MSG: return !may_talk(client) || changes.getVariableAsString(property).empty();
        case CLIENT_IS_TALKER: return privileged && (!may_talk(client) || !changes.getVariableAsBool(property));
        default:
            return std::ranges::count(open_to_clients, property) ||
                   (privileged && std::ranges::count(open_to_the_server, property));
    }
}

Error check_rights(const Client& client, const Variables& changes, Update_Rights rights) {
    for (std::size_t property = 0; property < changes.getCount(); ++property) {
        if (changes.isVariableSet(property) && !may_set(client, changes, property, rights))
            return Error::invalid_parameter;
    }
    return Error::ok;
}

void announce(Server_Context& server, const Client& client, const Variables& changes) {
    if (!server.sessions.at(client.getClientID()).announced) return;
    server.notify.subscribers(*client.getClientChannel(),
                              ParameterBuilder("notifyclientupdated")
                                  .add("clid", client.getClientID())
                                  .insertPlainString(changes.buildString(vf_public | vf_client_view, true)));
}

} // namespace

Error clientUpdateLocked(Server_Context& server, ClientID id, const ParameterParser& request, Update_Rights rights) {
    Variables changes(registeredClientVariables());
    if (auto error = changes.parsString(request, vf_all)) return error;
    const Client* client = server.tree->getClient(id);
    if (!client) return Error::invalid_client_id;
    if (auto error = check_rights(*client, changes, rights)) return error;

    if (changes.getVariableAsUInt64(CLIENT_TALK_REQUEST) != 0) {
        changes.setVariableAsUInt64(CLIENT_TALK_REQUEST, DateTimeHelper::getTimestamp(server.services.clock));
    }
    Client::removeUnwantedChars(changes);
    if (rights == Update_Rights::client) {
        server.touchClient(id);
        if (auto error = ask_permission(server, id, &Server_Permissions::clientUpdate, changes)) return error;
    }

    if (auto error = server.tree->editClient(id, changes)) return error;
    server.routes.markVoiceRouteDirty(id);
    announce(server, *server.tree->getClient(id), changes);
    return Error::ok;
}

} // namespace com::zentravox::server
