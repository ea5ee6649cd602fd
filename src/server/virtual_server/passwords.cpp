/*
 * Brings passwords into their stored form and checks those that clients send. The first hash is
 * the host's or the default one; the second mixes in the server's key pair, so a stored value fits
 * only a server with that pair. A check lets the host decide first, and otherwise salts what the
 * client sent and compares. The host may change the server while it is asked, so clients and
 * channels are looked up after its answer.
 */
#include "server/virtual_server/passwords.hpp"

#include <cstddef>
#include <utility>

#include "common/encryption/crypt.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server {
namespace {

/// Where a record keeps its password.
struct Password_Properties {
    std::size_t password;
    std::size_t flag;
};

constexpr Password_Properties of_channel{CHANNEL_PASSWORD, CHANNEL_FLAG_PASSWORD};
constexpr Password_Properties of_server{VIRTUALSERVER_PASSWORD, VIRTUALSERVER_FLAG_PASSWORD};

// A plain password gets both hashes, a stored one neither, and any other form only the salted one.
Error normalize(Server_Context& server, Variables& record, Password_Properties index, Password_Form form,
                Empty_Password empty) {
    // A record that does not set the password keeps its flag too.
    if (!record.isVariableSet(index.password)) return Error::ok;

    std::string password = record.getVariableAsString(index.password);
    if (form == Password_Form::plain) {
        if (auto error = hashPassword(server, password)) return error;
    }
    if (form != Password_Form::stored) password = hashWithServerSalt(server, password);

    // After hashing, an empty plain password is no longer an empty string, hence the second
    // comparison. With `clear` it ends as an empty string and a false flag; with `keep` the value
    // is written and the flag stays as it was.
    if (!password.empty() && password != stored_empty_password(server)) {
        record.setVariableAsBool(index.flag, true);
    } else if (empty == Empty_Password::clear) {
        password.clear();
        record.setVariableAsBool(index.flag, false);
    }
    return record.setVariableAsString(index.password, password);
}

/// The result of a check that the host has answered.
Error verdict_of_host(const Server_Context& server, ClientID client, Error answer) {
    // A refusal passes unchanged. A permission counts only while the client still exists, since
    // the host may have removed it.
    return answer || server.tree->getClient(client) ? answer : Error::invalid_client_id;
}

} // namespace

Error hashPassword(Server_Context& server, std::string& password) {
    std::string hash;
    const auto answer = server.services.permissions.hashPassword(server.id, password, hash);
    // An error leaves the password untouched, an answer of `ok` takes the host's hash, and no
    // answer takes the default one.
    if (answer && *answer) return *answer;
    password = answer ? std::move(hash) : Crypt::getHashValue(password);
    return Error::ok;
}

std::string hashWithServerSalt(const Server_Context& server, std::string_view password) {
    return Crypt::getHashValue(concat(password, server.properties.getVariableAsString(VIRTUALSERVER_KEYPAIR)));
}

std::string stored_empty_password(Server_Context& server) {
    // A host that refuses to hash the empty password leaves it empty, and must not spoil other passwords by that.
    std::string password;
    hashPassword(server, password);
    return hashWithServerSalt(server, password);
}

Error normalizeChannelPassword(Server_Context& server, Variables& record, Password_Form form, Empty_Password empty) {
    return normalize(server, record, of_channel, form, empty);
}

Error normalizeServerPassword(Server_Context& server, Variables& record, Password_Form form, Empty_Password empty) {
    return normalize(server, record, of_server, form, empty);
}

Error checkServerPassword(Server_Context& server, ClientID id, const std::string& password) {
    const Client* client = server.tree->getClient(id);
    if (!client) return Error::invalid_client_id;
    if (const auto answer = server.services.permissions.serverPasswordCheck(server.id, *client, password)) {
        return verdict_of_host(server, id, *answer);
    }
    // Without the flag any password passes, whatever is stored.
    const bool passes =
        !server.properties.getVariableAsBool(of_server.flag) ||
        server.properties.getVariableAsString(of_server.password) == hashWithServerSalt(server, password);
    return passes ? Error::ok : Error::invalid_server_password;
}

Error checkChannelPassword(Server_Context& server, ClientID id, ChannelID channelID, const std::string& password) {
    const Client* client = server.tree->getClient(id);
    if (!client) return Error::invalid_client_id;
    if (const auto answer = server.services.permissions.channelPasswordCheck(server.id, *client, channelID, password)) {
        return verdict_of_host(server, id, *answer);
    }
    // Looked up only now, because the host could have deleted the channel while it was asked.
    const Channel* channel = server.tree->getChannel(channelID);
    if (!channel) return Error::invalid_channel_id;
    return channel->isValidPassword(hashWithServerSalt(server, password)) ? Error::ok : Error::invalid_channel_password;
}

} // namespace com::zentravox::server
