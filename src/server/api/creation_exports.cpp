/*
 * Lets a C host build the description of a server or channel step by step and then create it. The
 * handles are plain addresses of holders or of parts inside them: a server handle leads to its
 * properties and to its channels, and the property accessors work on either kind of record.
 * Building needs no running library, so those exports run in the standalone frame, while the two
 * creating calls at the end go through the manager or a locked server.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/api/frame.hpp"
#include "server/api/host_memory.hpp"
#include "server/api/property_reader.hpp"
#include "server/virtual_server/server_validation.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::api;
using server::VirtualServerBase;
using server::VirtualServerManager;

namespace {

// The host's handles are the addresses of these.
using Server_Holder = server::ZVXVirtualServerCreationParams;
using Channel_Holder = server::ZVXChannelCreationParams;

// The cast checks nothing: callers rule out null first, and the handle has to be one that was
// given out for this type.
Server_Holder& holder_of(ZVXVirtualServerCreationParams* handle) {
    return *reinterpret_cast<Server_Holder*>(handle);
}

Channel_Holder& holder_of(ZVXChannelCreationParams* handle) {
    return *reinterpret_cast<Channel_Holder*>(handle);
}

// Stores the address as it is, without taking or sharing ownership, so a handle to a part is valid
// no longer than the holder around it.
template <class Handle>
Error give_handle(void* object, Handle** result) {
    *result = static_cast<Handle*>(object);
    return Error::ok;
}

constexpr unsigned most_channels = 32768;

// A record's kind is told by the address of its prototype. Channel records expose properties up to
// one last ID; other records expose a range of their own plus the four listed for file transfer.
bool is_reachable(const Variables& record, unsigned property) {
    if (&record.prototype() == &registeredChannelVariables()) return property <= CHANNEL_UNIQUE_IDENTIFIER;

    constexpr std::array<unsigned, 4> of_file_transfer{
        VIRTUALSERVER_FILEBASE, VIRTUALSERVER_MAX_DOWNLOAD_TOTAL_BANDWIDTH, VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH,
        VIRTUALSERVER_LOG_FILETRANSFER};
    return property <= VIRTUALSERVER_ENCRYPTION_CIPHERS || std::ranges::count(of_file_transfer, property) != 0;
}

unsigned with_property(ZVXPropertySet* properties, unsigned property, Arguments arguments, auto body) {
    auto* const record = reinterpret_cast<Variables*>(properties);
    // The null test has to come first, since `is_reachable` reads the record. The verdict on the
    // host's other pointers arrives in `arguments.valid` and is joined to it, as the body
    // dereferences the record without a further test.
    return standalone(required(arguments.valid, record && is_reachable(*record, property)),
                      [&] { return body(*record); });
}

server::Password_Form password_form(unsigned flags) {
    return flags & CREATION_FLAG_STORED_PASSWORDS ? server::Password_Form::stored : server::Password_Form::plain;
}

} // namespace

unsigned zvxserver_makeVirtualServerCreationParams(ZVXVirtualServerCreationParams** result) {
    return standalone(required(result),
                      [&] { return give_handle(hand_out_object(std::make_shared<Server_Holder>()), result); });
}

unsigned zvxserver_setVirtualServerCreationParams(ZVXVirtualServerCreationParams* params, int port,
                                                  const char* addresses, const char* keyPair, int maxClients,
                                                  unsigned channelCount, uint64_t serverID) {
    // The port is an `int`: 65535 is accepted, whereas -1 and 65536 fail here and do not reach the
    // cast below.
    return standalone(required(params, std::in_range<uint16_t>(port)), [&] {
        // Tested before the first assignment, so a refused count leaves the holder as it was;
        // 32768 itself is allowed.
        if (channelCount > most_channels) return Error::max_channels_protocol_limit_reached;
        Server_Holder& holder = holder_of(params);
        holder.port = static_cast<uint16_t>(port);
        holder.addresses = text_or(addresses, default_address_text());
        holder.key_pair = text_or(keyPair);
        holder.max_clients = static_cast<uint32_t>(maxClients);
        holder.server_id = serverID;
        // This replaces the channels, along with properties set in them. Handles to earlier
        // channels or their properties end here, so the host has to fetch them after this call.
        holder.channels = std::vector<Channel_Holder>(channelCount);
        return Error::ok;
    });
}

unsigned zvxserver_getVirtualServerCreationParamsVariables(ZVXVirtualServerCreationParams* params,
                                                           ZVXPropertySet** result) {
    return standalone(required(params, result), [&] { return give_handle(&holder_of(params).properties, result); });
}

unsigned zvxserver_getVirtualServerCreationParamsChannelCreationParams(ZVXVirtualServerCreationParams* params,
                                                                       unsigned index,
                                                                       ZVXChannelCreationParams** result) {
    return standalone(required(params, result), [&] {
        auto& channels = holder_of(params).channels;
        // Indices start at 0: with 3 channels, 2 is the last good one and 3 gives
        // `invalid_channel_id`.
        return index < channels.size() ? give_handle(&channels[index], result) : Error::invalid_channel_id;
    });
}

unsigned zvxserver_makeChannelCreationParams(ZVXChannelCreationParams** result) {
    return standalone(required(result),
                      [&] { return give_handle(hand_out_object(std::make_shared<Channel_Holder>()), result); });
}

unsigned zvxserver_setChannelCreationParams(ZVXChannelCreationParams* params, uint64_t parentChannelID,
                                            uint64_t channelID) {
    return standalone(required(params), [&] {
        holder_of(params).parent_id = parentChannelID;
        holder_of(params).channel_id = channelID;
        return Error::ok;
    });
}

unsigned zvxserver_getChannelCreationParamsVariables(ZVXChannelCreationParams* params, ZVXPropertySet** result) {
    return standalone(required(params, result), [&] { return give_handle(&holder_of(params).properties, result); });
}

unsigned zvxserver_getVariableAsInt(ZVXPropertySet* properties, unsigned property, int* result) {
    return with_property(properties, property, required(result), read_property(property, result));
}

unsigned zvxserver_getVariableAsUInt64(ZVXPropertySet* properties, unsigned property, uint64_t* result) {
    return with_property(properties, property, required(result), read_property(property, result));
}

unsigned zvxserver_getVariableAsString(ZVXPropertySet* properties, unsigned property, char** result) {
    return with_property(properties, property, required(result), read_property(property, result));
}

unsigned zvxserver_setVariableAsInt(ZVXPropertySet* properties, unsigned property, int value) {
    return with_property(properties, property, {}, [&](Variables& record) {
        // The numeric setters report `ok` once the call returns, whereas the string setter passes
        // on the record's own error.
        record.setVariableAsInt(property, value);
        return Error::ok;
    });
}

unsigned zvxserver_setVariableAsUInt64(ZVXPropertySet* properties, unsigned property, uint64_t value) {
    return with_property(properties, property, {}, [&](Variables& record) {
        record.setVariableAsUInt64(property, value);
        return Error::ok;
    });
}

unsigned zvxserver_setVariableAsString(ZVXPropertySet* properties, unsigned property, const char* value) {
    return with_property(properties, property, required(value),
                         [&](Variables& record) { return record.setVariableAsString(property, value); });
}

unsigned zvxserver_createVirtualServer2(const ZVXVirtualServerCreationParams* params, unsigned flags,
                                        uint64_t* result) {
    return with_manager(required(params, result), [&](VirtualServerManager& manager) {
        // Sanitizing the texts and moving the holder away happen to a copy, so the host keeps its
        // parameters unchanged and can use them for another server.
        Server_Holder copy = *reinterpret_cast<const Server_Holder*>(params);
        server::sanitizeVirtualServerTexts(copy.properties);
        *result = copy.server_id;
        return manager.addServer(std::move(copy), password_form(flags), *result);
    });
}

unsigned zvxserver_createChannel(uint64_t serverID, const ZVXChannelCreationParams* params, unsigned flags,
                                 uint64_t* result) {
    return with_server(serverID, required(params, result), [&](VirtualServerBase& server) {
        *result = 0;
        // The host's holder is passed on without a copy here, and `result` starts at 0 rather than
        // at the `channel_id` in the holder.
        return server.createChannelFromApi(*reinterpret_cast<const Channel_Holder*>(params), password_form(flags),
                                           *result);
    });
}
