/*
 * C entry points that read what a Handler knows about clients, channels, the server and
 * connections. Most pass straight through query<>(), which is given the handler ID, the host's
 * result pointer, further arguments to check and then the values that select the item. Lookups
 * that answer with a channel ID take another path and zero the result first, so a host that
 * ignores the error code does not go on with a stale ID. A lookup by channel names also has to
 * turn the host's array into a path before the handler can search for it.
 */
#include "client/api/channel_path.hpp"
#include "client/api/frame.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

/// A query whose failure leaves "no channel" in the result.
template <auto operation>
unsigned query_channel(uint64_t handlerID, uint64_t* result, auto subject) noexcept {
    // `required(result)` has to stand here because the callback writes through the pointer at
    // once. The zero is written inside the callback, which needs a Handler to run, so a call that
    // finds no handler leaves the host's variable as it was.
    return with_handler(handlerID, required(result), [&](Handler& handler) {
        *result = 0;
        // `subject` is a client ID for getChannelOfClient and a channel ID for
        // getParentChannelOfChannel, which is why its type is left open. The method fills
        // `*result` by reference, and its Error becomes the answer of the whole call.
        return (handler.*operation)(subject, *result);
    });
}

} // namespace

unsigned zvxclient_getClientSelfVariableAsInt(uint64_t handlerID, size_t flag, int* result) {
    // The result pointer has its own place in query<>(), ahead of the arguments to check. The `{}`
    // says that nothing besides it needs checking, since a flag is a plain number that the handler
    // judges itself.
    return query<&Handler::getClientSelfVariableAsInt>(handlerID, result, {}, flag);
}

unsigned zvxclient_getClientSelfVariableAsString(uint64_t handlerID, size_t flag, char** result) {
    return query<&Handler::getClientSelfVariableAsUTF8String>(handlerID, result, {}, flag);
}

unsigned zvxclient_getClientVariableAsInt(uint64_t handlerID, uint16_t clientID, size_t flag, int* result) {
    return query<&Handler::getClientVariableAsInt>(handlerID, result, {}, clientID, flag);
}

unsigned zvxclient_getClientVariableAsUInt64(uint64_t handlerID, uint16_t clientID, size_t flag, uint64_t* result) {
    return query<&Handler::getClientVariableAsUInt64>(handlerID, result, {}, clientID, flag);
}

unsigned zvxclient_getClientVariableAsString(uint64_t handlerID, uint16_t clientID, size_t flag, char** result) {
    return query<&Handler::getClientVariableAsUTF8String>(handlerID, result, {}, clientID, flag);
}

unsigned zvxclient_getClientList(uint64_t handlerID, uint16_t** result) {
    return query<&Handler::getClientIDList>(handlerID, result, {});
}

unsigned zvxclient_getChannelOfClient(uint64_t handlerID, uint16_t clientID, uint64_t* result) {
    // Goes through query_channel so that a failed lookup yields 0 and not the channel of an
    // earlier call.
    return query_channel<&Handler::getChannelOfClient>(handlerID, result, clientID);
}

unsigned zvxclient_getChannelVariableAsInt(uint64_t handlerID, uint64_t channelID, size_t flag, int* result) {
    return query<&Handler::getChannelVariableAsInt>(handlerID, result, {}, channelID, flag);
}

unsigned zvxclient_getChannelVariableAsUInt64(uint64_t handlerID, uint64_t channelID, size_t flag, uint64_t* result) {
    return query<&Handler::getChannelVariableAsUInt64>(handlerID, result, {}, channelID, flag);
}

unsigned zvxclient_getChannelVariableAsString(uint64_t handlerID, uint64_t channelID, size_t flag, char** result) {
    return query<&Handler::getChannelVariableAsUTF8String>(handlerID, result, {}, channelID, flag);
}

unsigned zvxclient_getChannelList(uint64_t handlerID, uint64_t** result) {
    return query<&Handler::getChannelIDList>(handlerID, result, {});
}

unsigned zvxclient_getChannelClientList(uint64_t handlerID, uint64_t channelID, uint16_t** result) {
    return query<&Handler::getChannelClientIDList>(handlerID, result, {}, channelID);
}

unsigned zvxclient_getParentChannelOfChannel(uint64_t handlerID, uint64_t channelID, uint64_t* result) {
    return query_channel<&Handler::getParentChannelOfChannel>(handlerID, result, channelID);
}

unsigned zvxclient_getChannelIDFromChannelNames(uint64_t handlerID, const char* const* channelNames, uint64_t* result) {
    // Cannot use query_channel, as the names must be converted between clearing the result and
    // asking the handler. Both pointers are required: the names are read and the result is written
    // without a further test.
    return with_handler(handlerID, required(channelNames, result), [&](Handler& handler) {
        *result = 0;
        const auto path = channel_path(channelNames);
        // channel_path may come back without a value. The handler is then not asked, the host gets
        // invalid_parameter, and `*result` keeps the 0 written above.
        return path ? handler.getChannelIDfromPath(*path, *result) : Error::invalid_parameter;
    });
}

unsigned zvxclient_getChannelEmptySecs(uint64_t handlerID, uint64_t channelID, int* result) {
    return query<&Handler::getChannelEmptySecs>(handlerID, result, {}, channelID);
}

unsigned zvxclient_getServerVariableAsInt(uint64_t handlerID, size_t flag, int* result) {
    // Takes no client or channel ID, since the handler ID alone settles which server is meant.
    return query<&Handler::getServerVariableAsInt>(handlerID, result, {}, flag);
}

unsigned zvxclient_getServerVariableAsUInt64(uint64_t handlerID, size_t flag, uint64_t* result) {
    return query<&Handler::getServerVariableAsUInt64>(handlerID, result, {}, flag);
}

unsigned zvxclient_getServerVariableAsString(uint64_t handlerID, size_t flag, char** result) {
    return query<&Handler::getServerVariableAsUTF8String>(handlerID, result, {}, flag);
}

unsigned zvxclient_getConnectionVariableAsUInt64(uint64_t handlerID, uint16_t clientID, size_t flag, uint64_t* result) {
    // Connection values are kept per client, so the client ID goes along with the flag. The
    // getServerConnectionVariable functions further down take the flag alone.
    return query<&Handler::getConnectionVariableAsUInt64>(handlerID, result, {}, clientID, flag);
}

unsigned zvxclient_getConnectionVariableAsDouble(uint64_t handlerID, uint16_t clientID, size_t flag, double* result) {
    return query<&Handler::getConnectionVariableAsDouble>(handlerID, result, {}, clientID, flag);
}

unsigned zvxclient_getConnectionVariableAsString(uint64_t handlerID, uint16_t clientID, size_t flag, char** result) {
    return query<&Handler::getConnectionVariableAsString>(handlerID, result, {}, clientID, flag);
}

unsigned zvxclient_cleanUpConnectionInfo(uint64_t handlerID, uint16_t clientID) {
    // Uses perform<>() and not query<>(), because nothing is handed back but the error code.
    return perform<&Handler::cleanupCachedConnectionInfo>(handlerID, {}, clientID);
}

unsigned zvxclient_getServerConnectionVariableAsUInt64(uint64_t handlerID, size_t flag, uint64_t* result) {
    return query<&Handler::getServerConnectionVariableAsUInt64>(handlerID, result, {}, flag);
}

unsigned zvxclient_getServerConnectionVariableAsFloat(uint64_t handlerID, size_t flag, float* result) {
    return query<&Handler::getServerConnectionVariableAsFloat>(handlerID, result, {}, flag);
}
