/*
 * Drives the client library as a set of users, each with a handler, an identity and, on demand, a
 * headset of its own. The recorders post into one router for the whole process, and a User reads
 * the events under its handler's ID. A login is started and then decided by the status changes
 * that follow; a request carries a fresh return code and waits for the server's answer with that
 * code. A Client_Library has to exist before the first User and outlive the last, because building
 * and destroying a User both call into it.
 */
#include "system/rig/user.hpp"

#include <array>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

Event_Router client_events;

void add_recorders(ClientUIFunctions& table) {
#define RECORD(slot) ZVX_RECORD_EVENT(client_events, table, slot)
    RECORD(onConnectStatusChangeEvent);
    RECORD(onServerProtocolVersionEvent);
    RECORD(onNewChannelEvent);
    RECORD(onNewChannelCreatedEvent);
    RECORD(onDelChannelEvent);
    RECORD(onChannelMoveEvent);
    RECORD(onUpdateChannelEvent);
    RECORD(onUpdateChannelEditedEvent);
    RECORD(onUpdateClientEvent);
    RECORD(onClientMoveEvent);
    RECORD(onClientMoveSubscriptionEvent);
    RECORD(onClientMoveTimeoutEvent);
    RECORD(onClientMoveMovedEvent);
    RECORD(onClientKickFromChannelEvent);
    RECORD(onClientKickFromServerEvent);
    RECORD(onClientIDsEvent);
    RECORD(onClientIDsFinishedEvent);
    RECORD(onServerEditedEvent);
    RECORD(onServerUpdatedEvent);
    RECORD(onServerErrorEvent);
    RECORD(onServerStopEvent);
    RECORD(onTextMessageEvent);
    RECORD(onTalkStatusChangeEvent);
    RECORD(onIgnoredWhisperEvent);
    RECORD(onConnectionInfoEvent);
    RECORD(onServerConnectionInfoEvent);
    RECORD(onChannelSubscribeEvent);
    RECORD(onChannelSubscribeFinishedEvent);
    RECORD(onChannelUnsubscribeEvent);
    RECORD(onChannelUnsubscribeFinishedEvent);
    RECORD(onChannelDescriptionUpdateEvent);
    RECORD(onChannelPasswordChangedEvent);
    RECORD(onPlaybackShutdownCompleteEvent);
    RECORD(onFileListEvent);
    RECORD(onFileListFinishedEvent);
    RECORD(onFileInfoEvent);
    RECORD(onChatLoginTokenEvent);
    RECORD(onAuthenticationTokenEvent);
#undef RECORD
    // The handler comes last in this callback. It is the router's key and not part of the event,
    // whose values are the transfer, status, message and size at 0 to 3.
    if (table.onFileTransferStatusEvent) return;
    table.onFileTransferStatusEvent = [](std::uint16_t transfer, unsigned status, const char* message,
                                         std::uint64_t size, std::uint64_t handler) {
        client_events.post(handler, {"onFileTransferStatusEvent", {transfer, status, message, size}});
    };
}

/// Takes the changes of status, among them any that an earlier connection has left, up to the one that decides.
Event outcome_of_connecting(Events& events) {
    // An end status counts only after a STATUS_CONNECTING. If the queue holds a left-over
    // DISCONNECTED, then CONNECTING and ESTABLISHED, the first is passed over, the second sets
    // started and the third is returned. Without the flag, the old DISCONNECTED would pass for the
    // outcome of the new attempt.
    for (bool started = false;;) {
        const Event change = events.await("onConnectStatusChangeEvent");
        const std::uint64_t status = change.number(0);
        if (started && (status == STATUS_CONNECTION_ESTABLISHED || status == STATUS_DISCONNECTED)) return change;
        started |= status == STATUS_CONNECTING;
    }
}

} // namespace

Client_Library::Client_Library(ClientUIFunctions callbacks, const std::string& resources_folder) {
    add_recorders(callbacks);
    const bool takes_log = callbacks.onUserLoggingMessageEvent;
    // Set ahead of the init call, so that the level is in place when the library starts. A log
    // callback gets the detailed level, and the console only warnings.
    zvxclient_setLogVerbosity(takes_log ? LogLevel_DEVEL : LogLevel_WARNING);
    must(zvxclient_initClientLib(&callbacks, nullptr, takes_log ? LOG_SINK_CALLBACK : LOG_SINK_CONSOLE, nullptr,
                                 resources_folder.c_str()));
}

Client_Library::~Client_Library() {
    zvxclient_destroyClientLib();
    client_events.clear();
}

// The identity is made once and kept for the object's life, so a user who logs in again is the
// same one to the server.
User::User(std::string nickname)
    : m_nickname(std::move(nickname)),
      m_identity(from_client(zvxclient_createIdentity)),
      m_handler(from_client(zvxclient_spawnNewServerConnectionHandler, 0)) {}

// Delegating makes the object count as constructed before connect runs. If connect throws, the
// destructor therefore still runs and releases the handler.
User::User(std::string nickname, const Destination& server, const Login_Options& options) : User(std::move(nickname)) {
    connect(server, options);
}

User::~User() {
    // Waits only if there was a connection to stop. The verdict of the wait is dropped, so a
    // timeout does not keep the handler from being destroyed.
    if (zvxclient_stopConnection(m_handler, "") == ERROR_ok) {
        static_cast<void>(eventually([this] { return get(zvxclient_getConnectionStatus) == STATUS_DISCONNECTED; }));
    }
    // The headset is a member, so it is destroyed after this body. By then the handler that opened
    // it is gone, as Headset demands.
    zvxclient_destroyServerConnectionHandler(m_handler);
    client_events.forget(m_handler);
}

Events& User::events() const {
    return client_events.of(m_handler);
}

void User::start_connecting(const Destination& server, const Login_Options& options) {
    // The two start functions differ only in how they name the channel, by its ID or by a list of
    // names, so the type of that argument is left open.
    const auto start = [&](auto function, auto channel) {
        must(function(m_handler, m_identity.c_str(), server.address.c_str(), server.port, m_nickname.c_str(), channel,
                      options.channel_password.c_str(), options.server_password.c_str()));
    };
    if (options.channel) {
        start(zvxclient_startConnectionWithChannelID, options.channel);
    } else {
        start(zvxclient_startConnection, nullptr);
    }
}

void User::connect(const Destination& server, const Login_Options& options) {
    // A server ignores a handler for some seconds after its last login. On a loaded machine that can outlast one
    // attempt.
    for (int attempts_left = 2;; --attempts_left) {
        start_connecting(server, options);
        const Event outcome = outcome_of_connecting(events());
        if (outcome.number(0) == STATUS_CONNECTION_ESTABLISHED) return;
        // Only this error is worth another try. With attempts_left at 2, 1 and 0, there are at
        // most three attempts; any other failure throws at once.
        if (outcome.number(1) == ERROR_failed_connection_initialization && attempts_left > 0) continue;

        std::ostringstream text;
        text << m_nickname << " could not connect: " << outcome;
        // The reason for a refusal can come in an event of its own, such as onServerErrorEvent, so
        // the text lists all that is still queued.
        for (const Event& other : events().take_all()) text << "\n  got " << other;
        throw std::runtime_error(text.str());
    }
}

void User::disconnect(const std::string& message) {
    must(zvxclient_stopConnection(m_handler, message.c_str()));
    await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED});
}

void User::catch_up() {
    // The variables themselves don't matter. The answer to this request comes behind everything
    // that the server sent earlier, so waiting for it is enough.
    must(request(zvxclient_requestServerVariables));
}

void User::move_to(std::uint64_t channel, const std::string& password) {
    const std::array<std::uint16_t, 2> self{id(), 0};
    must(request(zvxclient_requestClientMove, self.data(), channel, password.c_str()));
}

void User::update(ClientProperty property, const std::string& value) {
    must(zvxclient_setClientSelfVariableAsString(m_handler, property, value.c_str()));
    const unsigned answer = request(zvxclient_flushClientSelfUpdates);
    // The flush returns this code when there is nothing to send, so setting a value that is
    // already in place does not count as a failure.
    if (answer != ERROR_ok_0x0003) must(answer);
}

void User::open_devices(const std::string& mode, const std::string& device_id) {
    must(zvxclient_openPlaybackDevice(m_handler, mode.c_str(), device_id.c_str()));
    must(zvxclient_openCaptureDevice(m_handler, mode.c_str(), device_id.c_str()));
    // Each of these stages could hold back or alter the sound, and the tests compare the tone that
    // arrives with the one that was said.
    for (const char* stage : {"vad", "denoise", "agc", "aec"}) {
        must(zvxclient_setPreProcessorConfigValue(m_handler, stage, "false"));
    }
    must(zvxclient_setPlaybackConfigValue(m_handler, "agc", "false"));
}

Headset& User::headset() {
    // The handler's ID keeps device names apart, since all users share one library: handler 3 gets
    // "headset 3". Later calls return the same device without opening it again.
    if (!m_headset) open_devices("custom", m_headset.emplace("headset " + std::to_string(m_handler)).id());
    return *m_headset;
}

// The counter makes each code unique for this user, "request 1" and then "request 2", so an answer
// to an earlier request cannot be taken for this one. If the function itself fails, its error is
// returned without a wait for an answer.
unsigned User::answer_to(const std::function<unsigned(const char* return_code)>& send) {
    const std::string code = "request " + std::to_string(++m_requests);
    if (const unsigned error = send(code.c_str())) return error;
    return static_cast<unsigned>(await("onServerErrorEvent", {any, any, code}).number(1));
}

} // namespace com::zentravox::test
