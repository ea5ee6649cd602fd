#include "server/webrtc/session/server.hpp"

#include <algorithm>
#include <array>
#include <thread>
#include <utility>

#include <boost/asio/post.hpp>

#include "log/log.hpp"
#include "server/keys/server_keys.hpp"
#include "server/virtual_server/virtual_server_base.hpp"
#include "server/webrtc/session/full_session.hpp"
#include "server/webrtc/session/login_session.hpp"
#include "server/webrtc/stun/stun_message.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr std::uint32_t sweep_period_ms = 100;
constexpr std::string_view login_user_fragment = "Login";
/// A fatal handshake_failure of the first epoch, numbered after any record that a login sends in it.
constexpr std::array<std::uint8_t, 15> login_ended_alert{21, 0xfe, 0xfd, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 2, 40};

} // namespace

Server::Server(net::Filtered_Socket socket, VirtualServerBase& owner, std::shared_ptr<Protocol_Stacks> stacks,
               const Clock& clock, std::size_t login_places, std::size_t lingering_places)
    : m_stacks(std::move(stacks)),
      m_socket(std::move(socket)),
      m_clock(clock),
      m_server_id(owner.getServerID()),
      m_command_strand(m_socket.io.get_executor()),
      m_credentials(owner, login_lane_count(), m_clock),
      m_owner(owner),
      m_lingering(lingering_places),
      m_logins(m_clock, login_places),
      m_idle_timer(sweep_period_ms, "webrtc::Server", [this](std::uint64_t) { sweepIdleSessions(); }) {
    while (m_login_lanes.size() < login_lane_count()) m_login_lanes.emplace_back(Strand(m_socket.io.get_executor()));
    if (&m_clock == &Clock::steady()) m_idle_timer.insertTimerEvent();
}

std::size_t Server::login_lane_count() {
    constexpr std::size_t processors_a_lane = 4, most_lanes = 3;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / processors_a_lane, 1, most_lanes);
}

bool Server::handlePacket(Byte_View datagram, const Packet_Origin& origin) {
    if (datagram.empty() || origin.peer.get_port() == 0) return false;
    try {
        if (handleStun(datagram, origin)) return true;
        const auto session = findSessionByEndpoint(origin.peer);
        auto [is_fragment, hello, verify_request] = m_hellos.add(origin.peer, datagram, m_clock.now(), !!session);
        if (verify_request) send(origin, std::move(*verify_request));
        if (hello) route(*hello, origin, session);
        return is_fragment || route(datagram, origin, session);
    } catch (const std::exception& failure) {
        Log_Channel{}.error(failure.what());
        return true;
    }
}

void Server::shutdown() {
    if (m_is_shut_down.exchange(true)) return;
    m_idle_timer.removeTimerEvent();
    m_gate.close();
    m_by_endpoint.seal();
    m_by_ufrag.seal();
    for (const auto& session : m_by_ufrag.all()) session->close();
    for (const auto& session : m_by_endpoint.all()) session->close();
}

void Server::sweepIdleSessions() {
    m_logins.sweep();
    const Clock::time_point now = m_clock.now();
    const auto is_idle = [&](const Session& session) { return now - session.lastActivity() > idle_limit; };
    for (const auto& session : m_by_endpoint.all()) {
        if (is_idle(*session)) session->close();
    }
    for (const auto& session : m_by_ufrag.all()) {
        const bool lingers = session->client_id() == 0 && now - session->login_time() > clientinit_limit;
        if (lingers || is_idle(*session)) session->close();
    }
}

std::uint64_t Server::begin_lingering(const std::weak_ptr<Session>& session, const ZV_Endpoint_Both& peer) {
    if (m_is_shut_down) return 0;
    const auto [ticket, crowded_out] = m_lingering.take(peer, session);
    if (crowded_out) crowded_out->close();
    return ticket;
}

std::shared_ptr<Full_Session> Server::findFullSession(const ZV_Endpoint_Both& peer) const {
    return std::dynamic_pointer_cast<Full_Session>(findSessionByEndpoint(peer));
}

void Server::deliver(IncomingCommandPacket packet) {
    m_gate.pass([&] { m_socket.sink.inPacket(std::move(packet), &m_transmission, m_server_id); });
}

void Server::deliver(IncomingVoicePacket packet) {
    m_gate.pass([&] { m_socket.sink.inPacket(std::move(packet), &m_transmission, m_server_id); });
}

void Server::with_owner(const std::function<void(VirtualServerBase&)>& call) {
    m_gate.pass([&] { call(m_owner); });
}

bool Server::handleStun(Byte_View datagram, const Packet_Origin& origin) {
    const auto message = Stun_Message::parse(datagram, origin.peer.is_v4());
    if (!message) return false;
    // To answer an answer would let one forged datagram bounce between two servers for ever.
    if (message->is_response()) return true;

    std::shared_ptr<Full_Session> session;
    const auto error = message->check([&](std::string_view user_fragment) {
        session = findSessionByUfrag(std::string(user_fragment));
        if (session) return session->ice_password();
        return std::string(user_fragment == login_user_fragment ? keys::web_login_password() : "");
    });
    if (error) {
        send(origin, message->error_response(*error, keys::web_login_password()));
        return true;
    }
    if (session) {
        // Before the response, or the hello that follows it could be taken for the start of a login.
        if (!session->is_associated() &&
            !session->associate(make_context(m_credentials.main_configuration, origin), origin)) {
            if (const auto holder = findSessionByEndpoint(origin.peer)) holder->make_way_for(session);
        }
        session->touch();
    } else if (const auto login = findSessionByEndpoint(origin.peer)) {
        login->on_login_check();
    }
    send(origin,
         message->success_response(origin.peer, session ? session->ice_password() : keys::web_login_password()));
    return true;
}

// On the strand of the session that gave way. The hello is whole, and needs neither the STUN responder nor the hello
// assembler, which only the socket's thread may touch.
void Server::reconnect(const std::shared_ptr<Session>& successor, Byte_View hello, const Packet_Origin& origin) {
    if (successor) successor->associate(make_context(m_credentials.main_configuration, origin), origin);
    route(hello, origin, findSessionByEndpoint(origin.peer));
}

bool Server::route(Byte_View datagram, const Packet_Origin& origin, const std::shared_ptr<Session>& session) {
    if (!session) return acceptClientHello(datagram, origin);
    session->receive(datagram);
    return true;
}

bool Server::acceptClientHello(Byte_View datagram, const Packet_Origin& origin) {
    if (!is_client_hello(datagram)) return tell_cut_short(datagram, origin);
    auto context = make_context(m_credentials.login_configuration, origin);
    if (const int result = context->verify_hello(datagram)) return result == MBEDTLS_ERR_SSL_HELLO_VERIFY_REQUIRED;
    // Only once the cookie shows the address to be real, since taking a place may make another login give way; and
    // before the costly part of the handshake.
    Login_Quota::Place place = m_logins.take(origin.peer);
    if (!place) return true;
    const std::string network = place.network();
    Login_Lane& lane = quietest_lane();
    const auto session = Login_Session::open(shared_from_this(), std::move(place), lane.strand, lane.turns,
                                             hello_cookie(datagram), std::move(context), origin);
    if (!session) return true;
    const bool is_idle = lane.turns.add(network, session);
    if (m_passed_over.take(origin.peer, m_clock.now())) session->hurry();
    if (is_idle) take_login_turns(lane);
    return true;
}

// A browser that answers the server's first flight never starts again with a hello: without a word, it would wait for
// the rest of the handshake until its own limit. One whose flight was lost repeats its hello instead, and is not told,
// since it may start again. Each is told once, so one who forges its address gets one alert at most.
bool Server::tell_cut_short(Byte_View datagram, const Packet_Origin& origin) {
    constexpr std::uint8_t first_dtls = 20, application_data = 23;
    if (datagram.front() < first_dtls || datagram.front() > application_data) return false;
    if (!m_cut_short.take(origin.peer, m_clock.now())) return false;
    send(origin, to_bytes(login_ended_alert));
    return true;
}

Server::Login_Lane& Server::quietest_lane() {
    return *std::ranges::min_element(m_login_lanes, {}, [](const Login_Lane& lane) { return lane.turns.size(); });
}

void Server::take_login_turns(Login_Lane& lane) {
    boost::asio::post(lane.strand, [weak = weak_from_this(), &lane] {
        const auto self = weak.lock();
        if (!self) return;
        if (const auto session = lane.turns.next()) {
            session->take_turn();
            self->take_login_turns(lane);
        }
    });
}

std::unique_ptr<Dtls_Context> Server::make_context(const Dtls_Configuration& configuration,
                                                   const Packet_Origin& origin) {
    return std::make_unique<Dtls_Context>(configuration, origin.peer,
                                          [this, origin](Byte_View datagram) { send(origin, to_bytes(datagram)); });
}

} // namespace com::zentravox::server::webrtc
