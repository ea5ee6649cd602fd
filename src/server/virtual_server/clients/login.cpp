#include "server/virtual_server/clients/login.hpp"

#include <functional>
#include <memory>

#include "base/scope_exit.hpp"
#include "common/encryption/crypt.hpp"
#include "common/net/transmission_receive_base.hpp"
#include "common/packet/outgoing_command.hpp"
#include "common/properties/property_tables.hpp"
#include "server/net/error_reply.hpp"
#include "server/virtual_server/clients/client_removal.hpp"
#include "server/virtual_server/clients/client_view.hpp"
#include "server/virtual_server/clients/login_checks.hpp"
#include "server/virtual_server/core/invoker.hpp"
#include "server/virtual_server/core/log_texts.hpp"
#include "server/virtual_server/passwords.hpp"

namespace com::zentravox::server {
namespace {

constexpr int protocol_version = 8;

std::string makeUniqueNickname(const ChanClients& tree, const std::string& wanted) {
    std::string nickname = wanted;
    for (unsigned number = 1; tree.existsClientNickName(nickname); ++number) nickname = concat(wanted, number);
    return nickname;
}

/// The steps that UDP clients and web clients share. The host may kick or move the client from any callback on the
/// way, so only its ID is kept.
class Login {
public:
    /// Ties the client's connection to its ID.
    using Bind = std::function<Error(ClientID)>;

    Login(Server_Context& server, const ZV_Endpoint_Both& endpoint, TransmissionReceiveBase& transmission)
        : m_server(server), m_endpoint(endpoint), m_transmission(transmission) {}

    Error parse(const ParameterParser& command) { return m_request.parsString(command, vf_all); }
    const Variables& request() const { return m_request; }

    Error refuse(const Login_Refusal& refusal) const {
        if (!refusal.explained) return refusal.error;
        sendErrorToEndpoint(refusal.error, refusal.detail);
        return Error::ok_0x0004;
    }

    Error run(const std::string& unique_identifier, const Bind& bind) {
        if (const auto refusal = checkClientInitValues(m_server, m_request)) return refuse(refusal);
        if (auto error = createLoginClient(unique_identifier)) return error;

        Scope_Exit rollback([&] { abandon_login(m_server, m_id); });
        if (auto error = checkServerFull()) return error;
        if (auto error = checkServerPassword(m_server, m_id, m_request.getVariableAsString(CLIENT_SERVER_PASSWORD)))
            return error;
        if (auto error = joinRequestedChannel()) return error;
        if (auto error = ask_permission(m_server, m_id, &Server_Permissions::clientCanConnect)) return error;
        if (auto error = report_to_host()) return error;
        if (auto error = bind(m_id)) return error;
        rollback.release();

        welcome(*m_server.tree->getClient(m_id));
        return Error::ok;
    }

private:
    void sendErrorToEndpoint(Error error, std::string_view detail) const {
        const std::string text = net::error_reply(error, detail).getResult();
        m_transmission.packetSend(std::make_unique<OutgoingCommandPacket>(Role::server, text, m_endpoint), m_server.id);
    }

    Error createLoginClient(const std::string& unique_identifier) {
        m_request.setVariableAsString(CLIENT_UNIQUE_IDENTIFIER, unique_identifier);
        m_request.setVariableAsString(
            CLIENT_NICKNAME, makeUniqueNickname(*m_server.tree, m_request.getVariableAsString(CLIENT_NICKNAME)));
        Error error;
        m_id = m_server.tree->newClient(m_server.tree->getDefaultChannel()->getChannelID(), m_request, error);
        if (!error)
            m_server.sessions[m_id].timeline = std::make_shared<VoiceTrafficStatistic>(m_server.services.clock.now());
        return error;
    }

    /// The newcomer is counted already.
    Error checkServerFull() const {
        const unsigned places = m_server.properties.getVariableAsUInt(VIRTUALSERVER_MAXCLIENTS);
        return m_server.tree->getClientCount() > places ? Error::server_maxclient_reached : Error::ok;
    }

    /// An unknown channel or a wrong password is no reason to stay outside: the client comes into the default channel.
    Error joinRequestedChannel() const {
        Server_Tree& tree = *m_server.tree;
        const std::string path = m_request.getVariableAsString(CLIENT_DEFAULT_CHANNEL);
        const ChannelID channel = path.empty() ? 0 : tree.getChannelIDFromPath(path);
        if (channel == 0 || channel == tree.getDefaultChannel()->getChannelID()) return Error::ok;

        Error error = checkChannelPassword(m_server, m_id, channel,
                                           m_request.getVariableAsString(CLIENT_DEFAULT_CHANNEL_PASSWORD));
        if (!error) error = tree.moveClientCheck(m_id, channel, false);
        if (!error) error = tree.moveClient(m_id, channel);
        return error == Error::invalid_channel_password || error == Error::already_member_of_channel ? Error::ok
                                                                                                     : error;
    }

    Error report_to_host() const {
        const Client& client = *m_server.tree->getClient(m_id);
        m_server.sessions.at(m_id).known_to_host = true;
        const Error refusal =
            m_server.services.events.onClientConnected(m_server.properties, client, *client.getClientChannel());

        const auto session = m_server.sessions.find(m_id);
        if (session == m_server.sessions.end()) return refusal ? refusal : Error::invalid_client_id;
        session->second.known_to_host = !refusal;
        return refusal;
    }

    void welcome(Client& client) const {
        // It begins by seeing its own channel only, whichever it has passed through on the way there.
        for (Channel* channel : client.getSubscribedChannels()) {
            if (channel != client.getClientChannel()) channel->clientUnSubscribe(m_id);
        }
        client.setTransmissionReceiveBase(&m_transmission);
        m_server.sessions.at(m_id).announced = true;
        m_server.routes.markVoiceRouteDirty(m_id);

        send_initserver(client);
        sendChannelList(m_server, client);
        notifyClientLogin(client);
        record(client);
    }

    void send_initserver(const Client& client) const {
        m_server.notify.client(m_id, ParameterBuilder("initserver")
                                         .insertPlainString(m_server.properties.buildString(vf_init, false))
                                         .insertPlainString(client.buildString(vf_init, false))
                                         .add("acn", client.nickname())
                                         .add("aclid", m_id)
                                         .add("pv", protocol_version)
                                         .insertPlainString(client.buildString(vf_own_init, false)));
    }

    void notifyClientLogin(const Client& client) const {
        m_server.notify.subscribers(
            *client.getClientChannel(),
            buildClientEnterView({.to = client.getClientChannelID()}, client.getChannelClientString()),
            [this](ClientID viewer) { return viewer != m_id; });
    }

    void record(const Client& client) const {
        Variables& properties = m_server.properties;
        properties.setVariableAsUInt64(VIRTUALSERVER_CLIENT_CONNECTIONS,
                                       properties.getVariableAsUInt64(VIRTUALSERVER_CLIENT_CONNECTIONS) + 1);
        m_server.updateOnlineCounters();
        if (properties.getVariableAsBool(VIRTUALSERVER_LOG_CLIENT)) {
            m_server.logger.info("client connected ", clientLogText(&client), " from ",
                                 m_endpoint.get_ip_address_and_port());
        }
    }

    Server_Context& m_server;
    const ZV_Endpoint_Both m_endpoint;
    TransmissionReceiveBase& m_transmission;
    Variables m_request{registeredClientVariables()};
    ClientID m_id = 0;
};

} // namespace

Error processClientInit(Server_Context& server, net::Login_Connection& connection, const ParameterParser& command) {
    Login login(server, connection.endpoint(), server.transport->transmission());
    if (auto error = login.parse(command)) return error;
    if (!connection.awaits_login()) {
        server.logger.devel("please do not hack me");
        return Error::connection_lost;
    }
    const std::string public_key = connection.getPublicKey();
    if (const auto refusal = check_security_level(server, login.request(), public_key)) return login.refuse(refusal);

    // Every build that is new enough to log in has both capabilities.
    return login.run(Crypt::getHashValue(public_key), [&](ClientID id) {
        return connection.acceptConnection(id, {.voice_latency_deviation = true, .compression = true});
    });
}

Error processClientInit(Server_Context& server, const ZV_Endpoint_Both& endpoint, TransmissionReceiveBase& transmission,
                        const ParameterParser& command) {
    Login login(server, endpoint, transmission);
    if (auto error = login.parse(command)) return error;
    const auto identity = transmission.session_identity(endpoint);
    if (!identity) return Error::connection_lost;

    return login.run(*identity, [&](ClientID id) {
        return transmission.bindClient(endpoint, id) ? Error::ok : Error::connection_lost;
    });
}

} // namespace com::zentravox::server
