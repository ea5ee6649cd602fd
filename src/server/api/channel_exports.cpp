/*
 * Gives a C host access to the channels of a virtual server, addressed by server and channel ID.
 * Each export returns an error code and puts its answer, if it has one, behind `result`. Getters
 * for one channel look it up first and read it under the server's lock; setters, flushes, deletion
 * and moves hand the ID to the server without a lookup here.
 */
#include "server/api/frame.hpp"
#include "server/api/host_memory.hpp"
#include "server/api/property_reader.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server;
using namespace com::zentravox::server::api;

unsigned zvxserver_getChannelList(uint64_t serverID, uint64_t** result) {
    // The list is handed out inside the body, so the server's lock is still held while it is read.
    return with_server(serverID, required(result),
                       [&](VirtualServerBase& server) { return hand_out(server.getChannelList(), result); });
}

unsigned zvxserver_getChannelClientList(uint64_t serverID, uint64_t channelID, uint16_t** result) {
    return with_channel(serverID, channelID, required(result),
                        [&](const Channel& channel) { return hand_out(channel.get_channel_client_list(), result); });
}

unsigned zvxserver_getParentChannelOfChannel(uint64_t serverID, uint64_t channelID, uint64_t* result) {
    return with_channel(serverID, channelID, required(result),
                        [&](const Channel& channel) { return answer(channel.getChannelParentID(), result); });
}

unsigned zvxserver_getChannelVariableAsInt(uint64_t serverID, uint64_t channelID, int property, int* result) {
    // The type of `result` is what tells the three getters apart; `property` is passed on as the
    // host gave it.
    return with_channel(serverID, channelID, required(result), read_property(property, result));
}

unsigned zvxserver_getChannelVariableAsUInt64(uint64_t serverID, uint64_t channelID, int property, uint64_t* result) {
    return with_channel(serverID, channelID, required(result), read_property(property, result));
}

unsigned zvxserver_getChannelVariableAsString(uint64_t serverID, uint64_t channelID, int property, char** result) {
    return with_channel(serverID, channelID, required(result), read_property(property, result));
}

unsigned zvxserver_setChannelVariableAsInt(uint64_t serverID, uint64_t channelID, int property, int value) {
    // There is no pointer to check, hence the empty arguments.
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        return server.setChannelVariableAsInt(channelID, property, value);
    });
}

unsigned zvxserver_setChannelVariableAsUInt64(uint64_t serverID, uint64_t channelID, int property, uint64_t value) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        return server.setChannelVariableAsUInt64(channelID, property, value);
    });
}

unsigned zvxserver_setChannelVariableAsString(uint64_t serverID, uint64_t channelID, int property, const char* value) {
    // In a running library, a null `value` is refused before the server is looked up, so it yields
    // `invalid_parameter` even with an unknown server ID.
    return with_server(serverID, required(value), [&](VirtualServerBase& server) {
        return server.setChannelVariableAsString(channelID, property, value);
    });
}

unsigned zvxserver_flushChannelVariable(uint64_t serverID, uint64_t channelID) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) { return server.flushChannelVariable(channelID); });
}

unsigned zvxserver_flushChannelCreation(uint64_t serverID, uint64_t parentChannelID, uint64_t* result) {
    // The ID is cleared once the server is found and locked, so a creation that sets none leaves 0
    // with the host. An unknown server ID leaves `result` untouched.
    return with_server(serverID, required(result), [&](VirtualServerBase& server) {
        *result = 0;
        return server.flushChannelCreation(parentChannelID, *result);
    });
}

unsigned zvxserver_channelDelete(uint64_t serverID, uint64_t channelID, int force) {
    // Any nonzero `force` counts as true.
    return with_server(serverID, {},
                       [&](VirtualServerBase& server) { return server.deleteChannel(channelID, force != 0); });
}

unsigned zvxserver_channelMove(uint64_t serverID, uint64_t channelID, uint64_t newParentChannelID, uint64_t order) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        return server.moveChannel(channelID, newParentChannelID, order);
    });
}
