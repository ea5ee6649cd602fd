/*
 * Starts and stops the server library and its virtual servers, sets their properties and channels,
 * and collects the events that they report. The recorders post into one router for the whole
 * process, keyed by the virtual server's ID, and a Server reads the events under its own ID. A
 * Server calls into the library when it is built and when it is destroyed, so a Server_Library has
 * to exist before it and outlive it. Changes take two steps: values are staged one by one, and a
 * flush applies them together.
 */
#include "system/rig/server.hpp"

#include <utility>

namespace com::zentravox::test {
namespace {

// Global because the library takes plain function pointers, which cannot carry an object to post
// to.
Event_Router server_events;

void add_recorders(ServerLibFunctions& table) {
#define RECORD(slot) ZVX_RECORD_EVENT(server_events, table, slot)
    RECORD(onClientStartTalkingEvent);
    RECORD(onClientStopTalkingEvent);
    RECORD(onClientDisconnectedEvent);
    RECORD(onClientMovedEvent);
    RECORD(onChannelCreatedEvent);
    RECORD(onChannelEditedEvent);
    RECORD(onChannelDeletedEvent);
    RECORD(onServerTextMessageEvent);
    RECORD(onChannelTextMessageEvent);
#undef RECORD
    // A slot that the caller has filled stays as it is. The recorded event leaves the pointer
    // argument out and holds the client at 0 and the channel at 1, the positions that patterns
    // count on.
    if (table.onClientConnectedEvent) return;
    table.onClientConnectedEvent = [](std::uint64_t server, std::uint16_t client, std::uint64_t channel, unsigned*) {
        server_events.post(server, {"onClientConnectedEvent", {client, channel}});
    };
}

} // namespace

Server_Library::Server_Library(ServerLibFunctions callbacks) {
    add_recorders(callbacks);
    const bool takes_log = callbacks.onUserLoggingMessageEvent;
    must(zvxserver_initServerLib(&callbacks, takes_log ? LOG_SINK_CALLBACK : LOG_SINK_CONSOLE, nullptr));
    if (!takes_log) zvxserver_setLogVerbosity(LogLevel_WARNING);
}

Server_Library::~Server_Library() {
    // The library goes first. The router outlives this object, so an event posted during the
    // shutdown would otherwise stay in it for the next library.
    zvxserver_destroyServerLib();
    server_events.clear();
}

Server::Server(unsigned max_clients, std::string address, const std::vector<Creation_Setting>& settings)
    : m_address(std::move(address)) {
    // Another process may take the port first.
    constexpr int attempts = 20;
    // Any nonzero value gets the loop started, and zero, which is success, ends it. Each error
    // returned leads to another try on a new port, so a lasting one comes up 20 times before must
    // gets it.
    unsigned error = ERROR_undefined_error;
    for (int attempt = 0; attempt < attempts && error; ++attempt) {
        m_port = free_udp_port();
        error = settings.empty() ? zvxserver_createVirtualServer(m_port, m_address.c_str(), "Test server", nullptr,
                                                                 max_clients, &m_id)
                                 : create_with(settings, max_clients);
    }
    must(error);
    m_default_channel = get(zvxserver_getChannelList).at(0);
}

// Hands an error back rather than to must, so that the constructor can try another port. After the
// first error the remaining steps are skipped, but params is still freed.
unsigned Server::create_with(const std::vector<Creation_Setting>& settings, unsigned max_clients) {
    ZVXVirtualServerCreationParams* params = nullptr;
    must(zvxserver_makeVirtualServerCreationParams(&params));
    ZVXPropertySet* properties = nullptr;
    unsigned error = zvxserver_setVirtualServerCreationParams(params, static_cast<int>(m_port), m_address.c_str(), "",
                                                              static_cast<int>(max_clients), 0, 0);
    if (!error) error = zvxserver_getVirtualServerCreationParamsVariables(params, &properties);
    for (const auto& [property, value] : settings) {
        if (!error) error = zvxserver_setVariableAsUInt64(properties, property, value);
    }
    if (!error) error = zvxserver_createVirtualServer2(params, 0, &m_id);
    zvxserver_freeMemory(params);
    return error;
}

Server::~Server() {
    // The result is ignored, since a test may have stopped the server itself. Stopping comes
    // before forgetting, so that the last events are dropped too.
    zvxserver_stopVirtualServer(m_id);
    server_events.forget(m_id);
}

Events& Server::events() const {
    return server_events.of(m_id);
}

void Server::set(VirtualServerProperty property, const std::string& value) {
    must(zvxserver_setVirtualServerVariableAsString(m_id, property, value.c_str()));
    must(zvxserver_flushVirtualServerVariable(m_id));
}

std::uint64_t Server::create_channel(const std::string& name, const std::vector<Channel_Setting>& settings,
                                     std::uint64_t parent) {
    // Channel 0 stands for the one about to be created. The caller's settings are staged after
    // these two, so a CHANNEL_FLAG_PERMANENT of "0" among them comes after the "1" here.
    stage(0, {{CHANNEL_NAME, name}, {CHANNEL_FLAG_PERMANENT, "1"}});
    stage(0, settings);
    return get(zvxserver_flushChannelCreation, parent);
}

void Server::edit_channel(std::uint64_t channel, const std::vector<Channel_Setting>& settings) {
    stage(channel, settings);
    must(zvxserver_flushChannelVariable(m_id, channel));
}

void Server::stage(std::uint64_t channel, const std::vector<Channel_Setting>& settings) {
    for (const auto& [property, value] : settings) {
        must(zvxserver_setChannelVariableAsString(m_id, channel, property, value.c_str()));
    }
}

} // namespace com::zentravox::test
