/*
 * Leads a connection from the host's request to its end. `startConnection` resolves the address,
 * picks a socket of the right family, creates the connection and begins the handshake.
 * `stopConnection` either ends it at once or queues a goodbye, after which the end comes through
 * `statusDisconnectedConnectionGone`. The sockets are opened beforehand and outlast single
 * connections; `close_sockets` gives them up along with any connection still there.
 */
#include "client/connection/connector.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "client/connection/server_address.hpp"
#include "client/filetransfer/file_transfers.hpp"
#include "client/net/udp_client.hpp"
#include "common/encryption/crypt.hpp"

namespace com::zentravox::client {
namespace {

// Includes the terminating zero, so a hook's result can have 127 characters at most.
constexpr int encrypted_password_room = 128;

} // namespace

Error Connector::open_sockets(int local_port) {
    m_socketDataList = m_state.services.transport.registerClientPort(m_state.m_pPacketHandler, local_port);
    return m_socketDataList.empty() ? Error::unable_to_bind_network_port : Error::ok;
}

void Connector::close_sockets() {
    {
        const auto lock = m_state.lock();
        // Set directly and not through `enter`, so the host gets no event.
        m_state.m_connectStatus = STATUS_DISCONNECTED;
        m_state.m_leaving = false;
        m_state.m_pPacketHandler.removeConnection(server_connection_key);
        forget_server();
    }
    // Comes after the lock is released, since a transport thread still in the handler may need
    // that lock to get out.
    m_state.services.transport.removeOwnerPorts(&m_state.m_pPacketHandler);
    m_state.m_pPacketHandler.removeTimerEvent();
}

Error Connector::startConnection(Login_Request request) {
    // This early look without the lock saves the hook and the resolver from running in vain. It
    // decides nothing for good: another start may get in while they run, hence the second check
    // under the lock.
    if (m_state.m_connectStatus != STATUS_DISCONNECTED) return Error::failed_connection_initialization;

    // The capture thread needs the lock every 10 ms, so the host's hook and the resolver run without it.
    request.default_channel_password = encryptClientPassword(request.default_channel_password);
    request.server_password = encryptClientPassword(request.server_password);
    const auto server = find_server(m_state.services.io_context, request.address, request.port, m_state.log);

    const auto lock = m_state.lock();
    if (m_state.m_connectStatus != STATUS_DISCONNECTED) return Error::failed_connection_initialization;
    write_login_properties(request);
    if (!server) return Error::failed_connection_initialization;
    // From here on, `send_on_connection` refuses requests that were made for an earlier
    // connection.
    ++m_state.m_attempt;
    m_state.events.take_overflow(); // What was lost before is no fault of this connection.
    // Has to precede the handshake, because `send_initial` refuses any lower status. The host is
    // told only at the end, once the handshake has begun.
    m_state.m_connectStatus = STATUS_CONNECTING;
    m_state.m_serverEndpoint = *server;

    auto socket = getSocketDataFromSendTo();
    if (!socket) {
        m_state.log.error("could not find needed ip protocol locally");
        return Error::trying_to_connect_to_a_server_with_an_unsupported_ip_protocol;
    }
    m_state.m_pPacketHandler.createConnection(*server, std::move(socket));
    if (auto error = m_handshake.begin(std::move(request.identity), std::move(request.hwid))) return error;
    m_state.report_status();
    return Error::ok;
}

void Connector::write_login_properties(const Login_Request& request) {
    Variables& own = m_own.record();
    own.setVariableAsString(CLIENT_NICKNAME, request.nickname);
    own.setVariableAsString(CLIENT_DEFAULT_CHANNEL, request.default_channel);
    own.setVariableAsString(CLIENT_DEFAULT_CHANNEL_PASSWORD, request.default_channel_password);
    own.setVariableAsString(CLIENT_SERVER_PASSWORD, request.server_password);
    own.setVariableAsUInt64(CLIENT_KEY_OFFSET, request.key_offset);
    own.setVariableAsString(CLIENT_UNIQUE_IDENTIFIER, Crypt::getHashValue(request.identity->getPublicKey()));
    // Without new meta data, the value already in the record is kept.
    own.setVariableAsString(CLIENT_META_DATA, request.meta_data.value_or(own.getVariableAsString(CLIENT_META_DATA)));
}

// An IPv6 server can be reached only through an IPv6 socket and an IPv4 server only through an
// IPv4 one. Null means that no socket of that family was opened.
std::shared_ptr<GenericSocketData> Connector::getSocketDataFromSendTo() const {
    const int family = m_state.m_serverEndpoint.is_v6() ? AF_INET6 : AF_INET;
    const auto socket = std::ranges::find(m_socketDataList, family, &GenericSocketData::get_protocol);
    return socket == m_socketDataList.end() ? nullptr : *socket;
}

std::string Connector::encryptClientPassword(const std::string& password) const {
    const auto hook = m_state.services.host.onClientPasswordEncrypt;
    if (!hook) return Crypt::getHashValue(password);
    std::array<char, encrypted_password_room> encrypted{};
    hook(m_state.m_serverConnectionHandlerID, password.c_str(), encrypted.data(), encrypted_password_room);
    // A hook that fills the whole buffer leaves no terminator, and the string made below would run
    // past its end.
    encrypted.back() = '\0';
    return encrypted.data();
}

Error Connector::stopConnection(const std::string& quit_message) {
    auto lock = m_state.lock();
    // Before the login there is nobody to say goodbye to, so the connection ends at once.
    if (m_state.m_connectStatus == STATUS_CONNECTING) {
        statusDisconnected(std::move(lock));
        return Error::ok;
    }
    if (m_state.m_connectStatus == STATUS_DISCONNECTED || m_state.m_leaving) return Error::not_connected;
    ParameterBuilder command("clientdisconnect");
    if (!quit_message.empty()) command.add("reasonid", REASON_CLIENT_DISCONNECTED).add("reasonmsg", quit_message);
    const Error error = m_sender.send_final(command);
    // A stop is never refused: a connection whose goodbye cannot go ends here. A message too long to send is the
    // host's to shorten.
    if (error == Error::invalid_parameter_size) return error;
    if (error) {
        statusDisconnected(std::move(lock));
        return Error::ok;
    }
    // Set only after the goodbye is queued, as it would be refused otherwise. The lock is held
    // throughout, so no other request gets in between the two.
    m_state.m_leaving = true;
    return Error::ok;
}

void Connector::statusDisconnectedConnectionGone(Handler_Lock lock, Error reason) {
    // Several causes may end the same connection, such as a stop and a timeout; only the first
    // gets past this line.
    if (m_state.m_connectStatus == STATUS_DISCONNECTED) return;
    if (reason) m_state.log.warning("Connection ended: ", reason.message());
    m_state.m_pPacketHandler.removeConnection(server_connection_key);
    m_state.m_leaving = false;
    // Everything is cleared before the event is posted and the lock released, so nobody who takes
    // the lock afterwards finds a disconnected handler with the old server's data.
    forget_server();
    m_state.enter(STATUS_DISCONNECTED, reason);
    // The playback mutex comes before the handler lock in the locking order, so the playback
    // cannot be called with this lock held.
    lock.unlock();
    // The server can no longer say that it failed to store an upload.
    if (File_Transfers* const files = m_state.services.file_manager)
        files->connection_ended(m_state.m_serverConnectionHandlerID);
    m_playback.follow_connect_status();
}

// The caller holds the handler lock. `m_attempt` is left as it is: were it reset, a late request
// from an old connection could match a new one.
void Connector::forget_server() {
    init_client_and_server_variables();
    m_voices.connection_ended();
    // Pointers obtained from `channel` or `client` are invalid after this.
    m_state.m_pChanClients.reset();
    m_state.m_clientID = 0;
    m_state.m_channelID = 0;
    m_state.m_channelCodecIsUnencrypted = false;
    m_state.m_serverProtocolVersion = Connection_State::unknown_protocol_version;
}

void Connector::init_client_and_server_variables() {
    m_own.connection_ended();
    m_figures.connection_ended();
    m_state.m_pcurServerVariables = Variables(registeredVirtualServerVariables());
}

} // namespace com::zentravox::client
