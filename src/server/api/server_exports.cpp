/*
 * Lets the host create, stop, list, read and change virtual servers. Calls about the set of
 * servers run a lambda on the manager through `with_manager`; calls about one server give its ID
 * to `with_server`, which passes the server to the body. Property getters share `read_property`
 * and the connection counters share `read_traffic`, while setters forward to the server and return
 * its verdict.
 */
#include <optional>
#include <utility>

#include "server/api/frame.hpp"
#include "server/api/host_memory.hpp"
#include "server/api/property_reader.hpp"
#include "server/virtual_server/server_validation.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server;
using namespace com::zentravox::server::api;

namespace {

// Maps a property number to one field of the totals. The optional keeps a counter that stands at 0
// apart from a number that is not listed, which `read_traffic` answers with `invalid_parameter`.
std::optional<uint64_t> traffic_figure(const net::Traffic_Totals& totals, int property) {
    switch (property) {
        case CONNECTION_PACKETS_SENT_TOTAL: return totals.sent.packets;
        case CONNECTION_BYTES_SENT_TOTAL: return totals.sent.bytes;
        case CONNECTION_BANDWIDTH_SENT_LAST_SECOND_TOTAL: return totals.sent.bandwidth_last_second;
        case CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_TOTAL: return totals.sent.bandwidth_last_minute;
        case CONNECTION_PACKETS_RECEIVED_TOTAL: return totals.received.packets;
        case CONNECTION_BYTES_RECEIVED_TOTAL: return totals.received.bytes;
        case CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_TOTAL: return totals.received.bandwidth_last_second;
        case CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_TOTAL: return totals.received.bandwidth_last_minute;
        default: return std::nullopt;
    }
}

// Builds the body of a connection getter. The lambda copies the property and the pointer, because
// it runs after this function has returned. The figure is an integer for either result type; as a
// double, one above 2^53 may be rounded.
template <class Result>
auto read_traffic(int property, Result* result) {
    // The totals are fetched anew for each figure, so two getters called in a row need not
    // describe the same moment.
    return [=](const VirtualServerBase& server) {
        const auto figure = traffic_figure(server.getPacketHandler()->traffic_totals(), property);
        return figure ? answer(*figure, result) : Error::invalid_parameter;
    };
}

} // namespace

unsigned zvxserver_createVirtualServer(unsigned port, const char* addresses, const char* name, const char* keyPair,
                                       unsigned maxClients, uint64_t* result) {
    // Addresses and name are required, whereas a null key pair becomes an empty string. The body
    // first zeroes the result, so an old value in the host's variable never reaches `addServer`.
    return with_manager(required(std::in_range<uint16_t>(port), addresses, name, result),
                        [&](VirtualServerManager& manager) {
                            *result = 0;
                            server::ZVXVirtualServerCreationParams params{
                                .port = static_cast<uint16_t>(port),
                                .addresses = addresses,
                                .key_pair = std::string(text_or(keyPair)),
                                .max_clients = maxClients,
                            };
                            // The name has to be in the properties before they are sanitized, or
                            // it would reach the manager as the host wrote it.
                            params.properties.setVariableAsString(VIRTUALSERVER_NAME, name);
                            sanitizeVirtualServerTexts(params.properties);
                            // Moves `params` away, so nothing may use it after this call.
                            return manager.addServer(std::move(params), Password_Form::plain, *result);
                        });
}

unsigned zvxserver_stopVirtualServer(uint64_t serverID) {
    // Inside a host callback the stop must not wait, because it could be waiting for that very
    // callback to return.
    return with_manager(
        {}, [&](VirtualServerManager& manager) { return manager.stopServer(serverID, /*wait*/ !is_in_host_call()); });
}

unsigned zvxserver_getVirtualServerList(uint64_t** result) {
    // The list becomes a block of its own, which the host gives back through
    // `zvxserver_freeMemory`.
    return with_manager(required(result),
                        [&](VirtualServerManager& manager) { return hand_out(manager.getServerList(), result); });
}

// The key pair is an ordinary string property, so this is the string getter with a fixed index.
unsigned zvxserver_getVirtualServerKeyPair(uint64_t serverID, char** result) {
    return with_server(serverID, required(result), read_property(VIRTUALSERVER_KEYPAIR, result));
}

// The number becomes a `std::size_t`, so -1 turns into the largest index; `read_property` tests
// for registration before it reads anything.
unsigned zvxserver_getVirtualServerVariableAsInt(uint64_t serverID, int property, int* result) {
    return with_server(serverID, required(result), read_property(property, result));
}

unsigned zvxserver_getVirtualServerVariableAsUInt64(uint64_t serverID, int property, uint64_t* result) {
    return with_server(serverID, required(result), read_property(property, result));
}

// The type of `result` alone picks the accessor in `read_property`: `char*` here takes the text
// form, which is copied out for the host.
unsigned zvxserver_getVirtualServerVariableAsString(uint64_t serverID, int property, char** result) {
    return with_server(serverID, required(result), read_property(property, result));
}

// Sets no condition of its own: number and value go to the server as they are.
unsigned zvxserver_setVirtualServerVariableAsInt(uint64_t serverID, int property, int value) {
    return with_server(
        serverID, {}, [&](VirtualServerBase& server) { return server.setVirtualServerVariableAsInt(property, value); });
}

unsigned zvxserver_setVirtualServerVariableAsUInt64(uint64_t serverID, int property, uint64_t value) {
    return with_server(serverID, {}, [&](VirtualServerBase& server) {
        return server.setVirtualServerVariableAsUInt64(property, value);
    });
}

// Null is refused before the server sees it, but an empty string is a value like any other.
unsigned zvxserver_setVirtualServerVariableAsString(uint64_t serverID, int property, const char* value) {
    return with_server(serverID, required(value), [&](VirtualServerBase& server) {
        return server.setVirtualServerVariableAsString(property, value);
    });
}

unsigned zvxserver_flushVirtualServerVariable(uint64_t serverID) {
    return with_server(serverID, {}, [](VirtualServerBase& server) { return server.flushVirtualServerVariable(); });
}

// The number is looked up in `traffic_figure` and not in the server's property record, so only the
// `CONNECTION_` numbers listed there work.
unsigned zvxserver_getVirtualServerConnectionVariableAsUInt64(uint64_t serverID, int property, uint64_t* result) {
    return with_server(serverID, required(result), read_traffic(property, result));
}

unsigned zvxserver_getVirtualServerConnectionVariableAsDouble(uint64_t serverID, int property, double* result) {
    return with_server(serverID, required(result), read_traffic(property, result));
}
