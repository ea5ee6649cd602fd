// The commands of a connection that is still pending.

#include <utility>

#include "common/commands/parameter_parser.hpp"
#include "common/packet/outgoing_command.hpp"
#include "server/net/error_reply.hpp"
#include "server/net/server_packet_handler.hpp"

namespace com::zentravox::server::net {

namespace {

// The limit is inclusive: a packet of 4096 bytes is still read, and one of 4097 ends the pending
// connection.
constexpr std::size_t largest_login_packet = 4096;

// The code is cut to 16 bits, so 0x10208 would go out as 0x0208. A permission of 0 means that none
// was missing, and the parameter is left out.
std::string refusal_text(const Login_Result& result) {
    ParameterBuilder refusal = error_reply(Error::from_code(static_cast<std::uint16_t>(result.error.code())));
    if (result.permission != 0) refusal.add("failed_permid", result.permission);
    return refusal.getResult();
}

} // namespace

// Carries a queued login from the receiving thread to the owner's strand. It shares ownership of
// the connection, which thus outlives its removal from the table, but only refers to the handler,
// so it must not be used once that is gone.
class Server_Packet_Handler::Pending_Login final : public Login_Connection {
public:
    // The parameter has been moved from by the time the peer is read, so the member is used. This
    // relies on `m_connection` being declared before `m_peer` and `m_had_keys`.
    Pending_Login(Server_Packet_Handler& handler, std::shared_ptr<Connection> connection)
        : m_handler(handler), m_connection(std::move(connection)), m_peer(m_connection->getRemoteEndpoint()) {}

    const ZV_Endpoint_Both& endpoint() const override { return m_peer; }
    // The state is looked at twice, at creation and now. A `clientinit` that came before the keys
    // stays refused even when the state has since become `keys_set`, and after a successful accept
    // the state is `logged_in`, so this is false again.
    bool awaits_login() const override { return m_had_keys && m_connection->login_state() == Login_State::keys_set; }
    std::string getPublicKey() const override { return m_connection->getPublicKey(); }

    // The state changes only on success, so after a failure the connection is still pending and
    // `finish` can refuse it.
    Error acceptConnection(std::uint16_t client_id, Capabilities capabilities) override {
        const Error error = m_handler.acceptConnection(m_peer, client_id, m_connection.get(),
                                                       capabilities.voice_latency_deviation, capabilities.compression);
        if (!error) m_connection->set_login_state(Login_State::logged_in);
        return error;
    }

    void finish(const Login_Result& result) override {
        // A server that is going away answers nobody.
        if (!result.error || result.error == Error::server_got_an_invalid_status_for_this_operation) return;
        // These two codes send no refusal, but the connection is still released below.
        if (result.error != Error::ok_0x0003 && result.error != Error::ok_0x0004) {
            OutgoingCommandPacket refusal(Role::server, refusal_text(result), m_peer);
            refusal.makeFinalPacket();
            m_handler.addOutPacket_con(*m_connection, std::move(refusal));
        }
        m_handler.m_endpoints.release(*m_connection);
    }

private:
    Server_Packet_Handler& m_handler;
    const std::shared_ptr<Connection> m_connection;
    const ZV_Endpoint_Both m_peer;

    /// A `clientinit` from before the key agreement could be anybody's, however far that has come since.
    const bool m_had_keys = m_connection->login_state() == Login_State::keys_set;
};

// Any error ends the connection, and its code is not sent to the client. The release applies only
// to a pending connection, since the owner's strand may have accepted this one in the meantime.
void Server_Packet_Handler::handleResendingPacketOnUnacceptedConnection(const std::shared_ptr<Connection>& connection,
                                                                        IncomingCommandPacket packet) {
    if (run_login_command(connection, packet)) m_endpoints.release_if_pending(*connection);
}

Error Server_Packet_Handler::run_login_command(const std::shared_ptr<Connection>& connection,
                                               const IncomingCommandPacket& packet) {
    if (connection->has_final_packet() || packet.getType() != Packet_Type::COMMAND ||
        packet.getPacketSize() > largest_login_packet) {
        return Error::connection_lost;
    }
    const ParameterParser command(packet.getCommandData_string_view());
    const StringRef name = command.command_name();
    if (name == "clientek") return m_key_agreement.processClientEK(*connection, command, packet.number_after());
    if (name == "clientivxalpha") {
        return m_key_agreement.processClientIVXAlpha(*connection, command, packet.number_after());
    }
    // One for each connection, or a peer could fill the owner's queue, and stay pending for ever.
    if (name != "clientinit" || !m_endpoints.begin_login(*connection)) return Error::connection_lost;
    // The owner is set before the first packet is received, so it is not tested for null. The `ok`
    // that follows means only that the login is queued; its outcome arrives through
    // `Pending_Login::finish`.
    owner()->post_client_init(std::make_shared<Pending_Login>(*this, connection), command);
    return Error::ok;
}

} // namespace com::zentravox::server::net
