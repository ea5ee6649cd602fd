/*
 * Decides whether a request to create or edit a channel is acceptable, and adjusts its contents to
 * the server. A new channel is judged by the request alone, an edit by the channel as it would
 * stand afterwards. The checks leave both the request and the channel unchanged; conform_request
 * is what rewrites a request.
 */
#include "server/virtual_server/channels/channel_settings.hpp"

#include <zentravox/types.h>

#include "common/chanclients/channel.hpp"

namespace com::zentravox::server {
namespace {

constexpr unsigned highest_banner_mode = 2;

/// Only a temporary channel is ever deleted for being empty.
bool has_bad_delete_delay(const Variables& request, const Variables& outcome) {
    // A delay counts only if the request itself names it. Making a channel permanent passes this
    // test, but doing so with a delay of 30 in the same request does not.
    return request.isVariableSet(CHANNEL_DELETE_DELAY) &&
           (request.getVariableAsInt(CHANNEL_DELETE_DELAY) < 0 || permanence_of(outcome) != Permanence::temporary ||
            outcome.getVariableAsBool(CHANNEL_FLAG_DEFAULT));
}

bool asks_for_a_change(const Variables& request) {
    for (std::size_t property = 0; property < request.getCount(); ++property) {
        // Internal properties do not count as a change either, so a request with nothing but
        // those, or with only the default flag set to false, is refused by check_channel_edit.
        if (!request.isVariableSet(property) || (request.getVariableFlags(property) & vf_internal)) continue;
        // The default mark cannot be dropped, only taken by another channel.
        if (property != CHANNEL_FLAG_DEFAULT || request.getVariableAsBool(property)) return true;
    }
    return false;
}

} // namespace

Error check_new_channel(const Variables& request, bool from_client) {
    // A new channel has no earlier state, so the request serves as its own outcome.
    if (has_bad_delete_delay(request, request)) return Error::invalid_parameter;
    if (request.isVariableSet(CHANNEL_FILEPATH)) return Error::currently_not_possible;
    if (request.isVariableSet(CHANNEL_ICON_ID) || request.isVariableSet(CHANNEL_UNIQUE_IDENTIFIER))
        return Error::invalid_parameter;
    return from_client && request.isVariableSet(CHANNEL_SECURITY_SALT) ? Error::invalid_parameter : Error::ok;
}

Error check_channel_edit(const Variables& channel, const Variables& request) {
    // The request is laid over a copy, so a refused edit leaves the real channel untouched.
    Variables outcome = channel;
    outcome.updateVariables(request, vf_all);
    if (has_bad_delete_delay(request, outcome) ||
        request.getVariableAsUInt(CHANNEL_BANNER_MODE) > highest_banner_mode ||
        request.isVariableSet(CHANNEL_ICON_ID) || request.isVariableSet(CHANNEL_SECURITY_SALT) ||
        !asks_for_a_change(request)) {
        return Error::invalid_parameter;
    }
    return request.isVariableSet(CHANNEL_FILEPATH) ? Error::currently_not_possible : Error::ok;
}

std::optional<bool> forced_unencrypted(const Variables& server) {
    switch (server.getVariableAsInt(VIRTUALSERVER_CODEC_ENCRYPTION_MODE)) {
        case VOICE_ENCRYPTION_NEVER: return true;
        case VOICE_ENCRYPTION_ALWAYS: return false;
        default: return std::nullopt;
    }
}

void conform_request(const Variables& server, Variables& request) {
    Channel::removeUnwantedChars(request);
    // A forced mode overrides what the request says, and fills the property in if the request does
    // not name it.
    if (const auto unencrypted = forced_unencrypted(server))
        request.setVariableAsBool(CHANNEL_CODEC_IS_UNENCRYPTED, *unencrypted);
}

} // namespace com::zentravox::server
