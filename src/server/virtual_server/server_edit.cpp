/*
 * Applies an edit to the server's own properties and passes the result on. The request is parsed
 * into separate variables, checked and cleaned there, and merged only afterwards, so a refusal
 * leaves the properties as they were. The transport, voice routing and codec encryption are then
 * brought into line with the new values. Clients are sent the announced changes, and the edit is
 * logged if the server's properties ask for it.
 */
#include "server/virtual_server/server_edit.hpp"

#include <array>

#include "common/properties/property_tables.hpp"
#include "server/virtual_server/channels/channel_edit.hpp"
#include "server/virtual_server/core/invoker.hpp"
#include "server/virtual_server/keys.hpp"
#include "server/virtual_server/passwords.hpp"
#include "server/virtual_server/server_validation.hpp"
#include "server/virtual_server/zvdns/address_checker.hpp"
#include "strings/utils.hpp"

namespace com::zentravox::server {
namespace {

constexpr int announced = vf_public | vf_on_request;

/// An edit that changes none of these is not worth a notification.
constexpr int noteworthy = vf_stored | announced | vf_extended;

/// Read as signed numbers, these are a count or -1 for no limit.
constexpr std::array limits{VIRTUALSERVER_MAX_HOMEBASES, VIRTUALSERVER_UPLOAD_QUOTA, VIRTUALSERVER_DOWNLOAD_QUOTA,
                            VIRTUALSERVER_STORAGE_QUOTA};

Error check_limits(const Variables& edit) {
    for (const auto limit : limits) {
        // -1 passes as no limit, while -2 is refused.
        if (edit.getVariableAsInt(limit) < -1) return Error::invalid_parameter;
    }
    return Error::ok;
}

Error check_nicknames(const Variables& edit) {
    constexpr std::size_t shortest = 3;
    constexpr std::size_t longest = 64;

    const std::string nicknames = edit.getVariableAsString(VIRTUALSERVER_NICKNAME);
    for (const auto nickname : strings::Utils::split_ref(nicknames, ':')) {
        // One bad nickname refuses the whole edit: in "abc:de" the second has only 2 characters.
        if (nickname.size() < shortest || nickname.size() > longest) return Error::invalid_parameter_size;
        if (!zvdns::Address_Checker::is_zv_server_name(std::string(nickname))) return Error::invalid_parameter;
    }
    return Error::ok;
}

Error prepare(Server_Context& server, Variables& edit) {
    if (auto error = checkWritableVirtualServerVariables(edit)) return error;
    if (auto error = check_limits(edit)) return error;
    if (auto error = validateVirtualServerVariables(edit)) return error;
    sanitizeVirtualServerTexts(edit);
    if (auto error = check_nicknames(edit)) return error;
    // Comes after the cleaning, which can shorten the name. An empty name is dropped from the edit
    // instead of replacing the current one.
    if (edit.getVariableAsString(VIRTUALSERVER_NAME).empty()) edit.unsetVariable(VIRTUALSERVER_NAME);
    return normalizeServerPassword(server, edit, Password_Form::plain, Empty_Password::clear);
}

void update_ciphers(Server_Context& server, const Variables& edit) {
    if (!edit.isVariableSet(VIRTUALSERVER_ENCRYPTION_CIPHERS)) return;
    // Stored first, since `apply_encryption_ciphers` reads the server's properties. The ciphers
    // then no longer count as a difference, so an edit of them alone notifies nobody.
    server.properties.setVariableAsString(VIRTUALSERVER_ENCRYPTION_CIPHERS,
                                          edit.getVariableAsString(VIRTUALSERVER_ENCRYPTION_CIPHERS));
    apply_encryption_ciphers(server);
}

} // namespace

Error editVirtualServer(Server_Context& server, const ParameterParser& request) {
    Variables edit(registeredVirtualServerVariables());
    if (auto error = edit.parsString(request, vf_all)) return error;
    if (auto error = prepare(server, edit)) return error;

    update_ciphers(server, edit);
    if (Variables::buildDiffString(server.properties, edit, noteworthy).empty()) return Error::ok;

    // Must be built before the merge, after which there would be no difference left to announce.
    const std::string changes = Variables::buildDiffString(server.properties, edit, announced);
    server.properties.updateVariables(edit, vf_all);
    apply_forced_silence_limit(server);

    const Invoker invoker(server);
    server.notify.everyone(
        ParameterBuilder("notifyserveredited").insertPlainString(invoker.parameters()).insertPlainString(changes));
    if (server.properties.getVariableAsBool(VIRTUALSERVER_LOG_SERVER)) {
        server.logger.info("server was edited by ", invoker.log_text());
    }
    // Gets only the server, not the edit, so the new mode must have been merged before.
    if (edit.isVariableSet(VIRTUALSERVER_CODEC_ENCRYPTION_MODE)) applyCodecEncryptionMode(server);
    return Error::ok;
}

Error notifyServerUpdated(Server_Context& server, ClientID client) {
    if (!server.tree->getClient(client)) return Error::invalid_client_id;
    // Refreshes the counters first, so that the properties sent next are current.
    server.updateOnlineCounters();
    server.notify.client(
        client,
        ParameterBuilder("notifyserverupdated").insertPlainString(server.properties.buildString(vf_extended, false)));
    return Error::ok;
}

// The copy does not follow the property, so start and edit each call this after setting it.
void apply_forced_silence_limit(Server_Context& server) {
    server.voice.set_forced_silence_limit(
        server.properties.getVariableAsUInt(VIRTUALSERVER_MIN_CLIENTS_IN_CHANNEL_BEFORE_FORCED_SILENCE));
}

} // namespace com::zentravox::server
