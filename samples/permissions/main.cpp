// A host that prints every permission question, and shows how to refuse: a client called "admin" may do next to
// nothing, no client may call itself "Admin", and no channel may be renamed to "admin".

#include <string_view>

#include "support/library.hpp"
#include "support/virtual_server.hpp"

namespace {

using Client = const ServerLibClientInfo*;

void print(const char* label, uint64_t number) {
    std::printf("\t%s=%" PRIu64 "\n", label, number);
}

void print(const char* label, const char* text) {
    std::printf("\t%s=%s\n", label, text);
}

void print(const std::string& role, Client client) {
    print((role + "Channel").c_str(), client->channel);
    print((role + "ClientID").c_str(), client->clientID);
    print((role + "Ident").c_str(), client->ident);
    print((role + "Nickname").c_str(), client->nickname);
}

void print_question(const char* question, uint64_t server) {
    std::printf("%s\n", question);
    print("serverID", server);
}

void print_question(const char* question, uint64_t server, Client client) {
    print_question(question, server);
    print("client", client);
}

/// Prints how many clients there are, and the first.
void print_targets(const std::string& role, int count, Client clients) {
    print((role + "Count").c_str(), count);
    if (count > 0) print(role + "Clients", clients);
}

struct Forbidden_Value {
    int property = -1;
    std::string_view value{};
};

/// Prints a change, and refuses it at the forbidden value.
unsigned review(const ServerLibPropertyChanges* changes, Forbidden_Value forbidden = {}) {
    for (int property = 0; property < ZVXSERVER_PROPERTY_CHANGE_COUNT; ++property) {
        const ServerLibPropertyChange& item = changes->items[property];
        if (!item.itemIsValid) continue;
        std::printf("\titem=%i itemIsValid=%i current=%s\n", property, item.itemIsValid, item.current);
        if (!item.proposedIsSet) continue;
        std::printf("\titem=%i proposedIsSet=%i proposed=%s\n", property, item.proposedIsSet, item.proposed);
        if (property == forbidden.property && item.proposed == forbidden.value) return ERROR_permission_error;
    }
    return ERROR_ok;
}

unsigned refuse_admin(Client client) {
    return client->nickname == std::string_view("admin") ? ERROR_permission_error : ERROR_ok;
}

unsigned may_connect(uint64_t server, Client client) {
    print_question("onPermClientCanConnect", server, client);
    return ERROR_ok;
}

unsigned may_read_description(uint64_t server, Client client) {
    print_question("onPermClientCanGetChannelDescription", server, client);
    return refuse_admin(client);
}

unsigned may_update_client(uint64_t server, uint16_t client, ServerLibPropertyChanges* changes) {
    print_question("onPermClientUpdate", server);
    print("clientID", client);
    return review(changes, {CLIENT_NICKNAME, "Admin"});
}

unsigned may_kick(const char* question, uint64_t server, Client client, int count, Client targets, const char* reason) {
    print_question(question, server, client);
    print_targets("toKick", count, targets);
    print("reasonText", reason);
    return refuse_admin(client);
}

unsigned may_move_clients(uint64_t server, Client client, int count, Client targets, uint64_t channel,
                          const char* reason) {
    print_question("onPermClientMove", server, client);
    print_targets("toMove", count, targets);
    print("newChannel", channel);
    print("reasonText", reason);
    return refuse_admin(client);
}

unsigned may_move_channel(uint64_t server, Client client, uint64_t channel, uint64_t parent) {
    print_question("onPermChannelMove", server, client);
    print("channelID", channel);
    print("newParentChannelID", parent);
    return refuse_admin(client);
}

unsigned may_send_text(uint64_t server, Client client, uint16_t mode, uint64_t target, const char* text) {
    print_question("onPermSendTextMessage", server, client);
    print("targetMode", mode);
    print("targetClientOrChannel", target);
    print("textMessage", text);
    return refuse_admin(client);
}

unsigned may_see_server_connection(uint64_t server, Client client) {
    print_question("onPermServerRequestConnectionInfo", server, client);
    return refuse_admin(client);
}

unsigned may_see_client_connection(uint64_t server, Client client, int* may_view_address, Client target) {
    *may_view_address = 1;
    print_question("onPermSendConnectionInfo", server, client);
    print("targetClient", target);
    return refuse_admin(client);
}

unsigned may_create_channel(uint64_t server, Client client, uint64_t parent, ServerLibPropertyChanges* changes) {
    print_question("onPermChannelCreate", server);
    print("parentChannelID", parent);
    print("client", client);
    if (const unsigned refusal = refuse_admin(client)) return refusal;
    return review(changes);
}

unsigned may_edit_channel(uint64_t server, Client client, uint64_t channel, ServerLibPropertyChanges* changes) {
    print_question("onPermChannelEdit", server);
    print("channelID", channel);
    print("client", client);
    return review(changes, {CHANNEL_NAME, "admin"});
}

unsigned may_use_channel(const char* question, uint64_t server, Client client, uint64_t channel) {
    print_question(question, server, client);
    print("channelID", channel);
    return refuse_admin(client);
}

} // namespace

int main() {
    const ServerLibFunctions callbacks{
        .onPermClientCanConnect = may_connect,
        .onPermClientCanGetChannelDescription = may_read_description,
        .onPermClientUpdate = may_update_client,
        .onPermClientKickFromChannel = [](auto... facts) { return may_kick("onPermClientKickFromChannel", facts...); },
        .onPermClientKickFromServer = [](auto... facts) { return may_kick("onPermClientKickFromServer", facts...); },
        .onPermClientMove = may_move_clients,
        .onPermChannelMove = may_move_channel,
        .onPermSendTextMessage = may_send_text,
        .onPermServerRequestConnectionInfo = may_see_server_connection,
        .onPermSendConnectionInfo = may_see_client_connection,
        .onPermChannelCreate = may_create_channel,
        .onPermChannelEdit = may_edit_channel,
        .onPermChannelDelete = [](auto... facts) { return may_use_channel("onPermChannelDelete", facts...); },
        .onPermChannelSubscribe = [](auto... facts) { return may_use_channel("onPermChannelSubscribe", facts...); },
    };
    return sample::run_with_library(callbacks, sample::run_test_server);
}
