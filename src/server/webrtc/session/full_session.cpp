#include "server/webrtc/session/full_session.hpp"

#include <utility>

#include "crypto_backend/base64.hpp"
#include "server/net/error_reply.hpp"
#include "server/virtual_server/virtual_server_base.hpp"
#include "server/webrtc/json/commands.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr std::size_t ice_random_size = 20;
constexpr std::size_t user_fragment_length = 4;
constexpr std::size_t password_length = 22;
constexpr std::uint32_t report_period_ms = 3000;

/// As for native clients. Nothing else bounds the properties that a newcomer has sent to everybody in its channel.
constexpr std::size_t largest_clientinit = 4096;

bool needs_reply(Error login_result) {
    return login_result && login_result != Error::ok_0x0003 && login_result != Error::ok_0x0004;
}

} // namespace

RTCP_Periodic_Reporting::RTCP_Periodic_Reporting(Full_Session& session)
    : PeriodicTimedTimer(report_period_ms, "RTCP_Periodic_Reporting_Test"), m_session(session) {
    insertTimerEvent();
}

void RTCP_Periodic_Reporting::onTimerEvent(std::uint64_t) {
    m_session.post([&session = m_session] { session.request_sender_report(); });
}

std::shared_ptr<Full_Session> Full_Session::create(const std::shared_ptr<Server>& server,
                                                   const std::string& unique_identifier) {
    while (!server->is_shut_down()) {
        const Bytes random = server->credentials().random.get_bytes(ice_random_size);
        auto session = std::make_shared<Full_Session>(server, unique_identifier,
                                                      zentravox3::voxnative_crypto::Base64::encode(random));
        if (server->addSessionByUfrag(session->ice_user_fragment(), session)) return session;
    }
    return nullptr;
}

Full_Session::Full_Session(const std::shared_ptr<Server>& server, std::string unique_identifier,
                           std::string_view random_text)
    : Session(server, server->command_strand()),
      m_unique_identifier(std::move(unique_identifier)),
      m_ice_user_fragment(random_text.substr(0, user_fragment_length)),
      m_ice_password(random_text.substr(user_fragment_length, password_length)) {}

bool Full_Session::bindClient(ClientID client) {
    const std::lock_guard lock(m_membership_mutex);
    if (is_closed() || is_finishing() || m_client_id != 0) return false;
    m_client_id = client;
    server().transmission().addSessionByClient(std::static_pointer_cast<Full_Session>(shared_from_this()), client);
    return true;
}

void Full_Session::on_end() {
    server().removeSessionByUfrag(m_ice_user_fragment, *this);

    const std::lock_guard lock(m_membership_mutex);
    m_reporter.reset();
    if (m_client_id != 0) {
        server().transmission().removeSessionByClient(m_client_id, *this);
        // Posted, because the caller may be the virtual server itself, or hold any of its locks.
        post([this, keep_alive = shared_from_this()] { report_connection_lost(); });
    }
}

void Full_Session::onTextMessage(std::string_view text) {
    handleMessage(text);
    if (m_client_id == 0 && ++m_messages_without_client == most_messages_without_client) finish();
}

void Full_Session::handleMessage(std::string_view text) {
    const ParameterParser command(text);
    if (command.getParamCount() == 0) return;
    if (command.getParam(0) == "clientinit") return log_in(command, text.size());
    if (text == "webrtc_answer_aliases") return startRtcpReporting();

    const auto translated = text.starts_with('{') ? json_string_to_command(text) : std::nullopt;
    server().deliver(make_command(translated ? *translated : text));
}

IncomingCommandPacket Full_Session::make_command(std::string_view text) const {
    return IncomingQueryPacket(Role::server, text, route().socket_id, route().peer, m_client_id);
}

void Full_Session::log_in(const ParameterParser& clientinit, std::size_t size) {
    if (m_client_id != 0) return;
    if (size > largest_clientinit) return sendText(net::error_reply(Error::invalid_parameter_size).getResult());

    net::Login_Result result;
    server().with_owner([&](VirtualServerBase& owner) {
        result = owner.processClientInitLocked(route().peer, server().transmission(), clientinit);
    });
    if (!needs_reply(result.error)) return;

    ParameterBuilder reply = net::error_reply(result.error);
    if (result.permission != 0) reply.add("failed_permid", static_cast<std::uint16_t>(result.permission));
    sendText(reply.getResult());
}

void Full_Session::report_connection_lost() {
    IncomingCommandPacket notice = make_command("dummy_connectionlost immediate=1");
    notice.mark_internal();
    server().deliver(std::move(notice));
}

void Full_Session::startRtcpReporting() {
    {
        const std::lock_guard lock(m_membership_mutex);
        if (is_closed() || is_finishing() || m_reporter) return;
        m_reporter.emplace(*this);
    }
    request_sender_report();
}

void Full_Session::request_sender_report() {
    server().with_owner([this](VirtualServerBase& owner) { owner.processSenderReport(m_client_id); });
}

} // namespace com::zentravox::server::webrtc
