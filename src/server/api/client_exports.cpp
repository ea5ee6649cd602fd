/*
 * Gives a C host access to the clients of a virtual server: listing them, reading and setting
 * properties, whisper lists, moving and kicking. Reads of one client run on a client that was
 * found under the server's lock, whereas changes go to the server with the bare client ID. ID
 * lists from the host are converted inside the body, after the server has been found.
 */
#include <cstddef>
#include <string>
#include <vector>

#include "server/api/frame.hpp"
#include "server/api/host_memory.hpp"
#include "server/api/property_reader.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server;
using namespace com::zentravox::server::api;

unsigned zvxserver_getClientList(uint64_t serverID, uint16_t** result) {
    return with_server(serverID, required(result),
                       [&](VirtualServerBase& server) { return hand_out(server.getClientList(), result); });
}

unsigned zvxserver_getClientIDSfromUIDS(uint64_t serverID, const char** identities, uint16_t** result) {
    return with_server(serverID, required(identities, result), [&](VirtualServerBase& server) {
        // The list is passed on whatever it holds, so identities without a match do not fail the
        // call here.
        std::vector<ClientID> clients;
        server.getClientIDsFromUIDs(identities, clients);
        return hand_out(clients, result);
    });
}

unsigned zvxserver_getChannelOfClient(uint64_t serverID, uint16_t clientID, uint64_t* result) {
    return with_client(serverID, clientID, required(result),
                       [&](const Client& client) { return answer(client.getClientChannelID(), result); });
}

unsigned zvxserver_getClientVariableAsInt(uint64_t serverID, uint16_t clientID, int property, int* result) {
    return with_client(serverID, clientID, required(result), read_property(property, result));
}

unsigned zvxserver_getClientVariableAsUInt64(uint64_t serverID, uint16_t clientID, int property, uint64_t* result) {
    return with_client(serverID, clientID, required(result), read_property(property, result));
}

unsigned zvxserver_getClientVariableAsString(uint64_t serverID, uint16_t clientID, int property, char** result) {
    return with_client(serverID, clientID, required(result), read_property(property, result));
}

unsigned zvxserver_setClientVariableAsInt(uint64_t serverID, uint16_t clientID, int property, int value) {
    // An unknown `clientID` is not caught here as it is in the getters; the server's own answer is
    // returned.
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        return server.setClientVariableAsInt(clientID, property, value);
    });
}

unsigned zvxserver_setClientVariableAsUInt64(uint64_t serverID, uint16_t clientID, int property, uint64_t value) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        return server.setClientVariableAsUInt64(clientID, property, value);
    });
}

unsigned zvxserver_setClientVariableAsString(uint64_t serverID, uint16_t clientID, int property, const char* value) {
    return with_server(serverID, required(value), [&](VirtualServerBase& server) {
        return server.setClientVariableAsString(clientID, property, value);
    });
}

unsigned zvxserver_flushClientVariable(uint64_t serverID, uint16_t clientID) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) { return server.flushClientVariable(clientID); });
}

unsigned zvxserver_setClientWhisperList(uint64_t serverID, uint16_t clientID, const uint64_t* channelIDs,
                                        const uint16_t* clientIDs) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        constexpr std::size_t longest_list = 255;
        // Neither pointer is required, so null gets past the argument check and reaches
        // `list_from_host`.
        const auto channels = list_from_host(channelIDs);
        const auto clients = list_from_host(clientIDs);
        // Each list is measured by itself: 255 channels together with 255 clients pass, while 256
        // of either are refused and nothing is sent.
        if (channels.size() > longest_list || clients.size() > longest_list) return Error::invalid_parameter_size;
        return server.sendWhisperList(clientID, channels, clients);
    });
}

unsigned zvxserver_clientMove(uint64_t serverID, uint64_t newChannelID, const uint16_t* clientIDs) {
    return with_server(serverID, required(clientIDs), [&](VirtualServerBase& server) {
        // The target is checked before the list is read, so an unknown channel moves nobody.
        if (!server.getChannel(newChannelID)) return Error::invalid_channel_id;
        return server.clientMove(list_from_host(clientIDs), newChannelID);
    });
}

unsigned zvxserver_clientsKickFromServer(uint64_t serverID, const uint16_t* clientIDs, const char* reason,
                                         int stopAtError) {
    return with_server(serverID, required(clientIDs), [&](VirtualServerBase& server) {
        // `reason` is not required, unlike `clientIDs`. The flag is turned round on its way: a
        // `stopAtError` of 0 becomes true for the server, and any other value false.
        return server.kickClientFromServer(list_from_host(clientIDs), std::string(text_or(reason)), !stopAtError);
    });
}
