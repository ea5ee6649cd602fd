#include "server/webrtc/session/login_session.hpp"

#include "server/webrtc/session/full_session.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {

// A login waits for its turn no longer than for any other step, and its browser may come back as long after that.
static_assert(Dtls_Cookies::lifetime + Server::idle_limit + Recent_Peers::memory <= Dtls_Cookies::longest_use);
static_assert(Recent_Peers::memory <= Dtls_Cookies::remembered_for);

Login_Session::Login_Session(const std::shared_ptr<Server>& server, Login_Quota::Place place, const Strand& strand,
                             Login_Turns& turns, Byte_View cookie)
    : Session(server, strand),
      m_place(std::move(place)),
      m_cookie(to_bytes(cookie)),
      m_opened(server->clock().now()),
      m_turns(turns) {}

std::shared_ptr<Login_Session> Login_Session::open(const std::shared_ptr<Server>& server, Login_Quota::Place place,
                                                   const Strand& strand, Login_Turns& turns, Byte_View cookie,
                                                   std::unique_ptr<Dtls_Context> context, const Packet_Origin& route) {
    const auto session = std::make_shared<Login_Session>(server, std::move(place), strand, turns, cookie);
    session->hold_back();
    if (!session->associate(std::move(context), route)) return nullptr;
    // Only now may it give way: its end reads the route, which another thread that crowds it out must find written.
    session->m_place.on_give_way([weak = std::weak_ptr(session)] {
        const auto crowded = weak.lock();
        if (!crowded) return;
        crowded->close();
    });
    return session;
}

// Its browser's wait for the first flight ends here, however long the turn took to come: the idle limit counts from
// the server's step, as from the browser's.
void Login_Session::take_turn() {
    if (m_has_had_turn.exchange(true)) return;
    step();
    if (server().clock().now() - m_opened < longest_login - Server::idle_limit) touch();
    resume_handshake();
}

void Login_Session::onConnected() {
    m_has_shaken_hands = true;
    step();
}

// A lossy link may take a login well past the idle limit, while each step still comes. Those that move on keep their
// places, and silent ones give way first.
void Login_Session::on_progress() {
    step();
    if (server().clock().now() - m_opened < longest_login - Server::idle_limit) touch();
}

// The session's lock may be held, so a login that ends for it closes once the lock is free: taking its own lock then.
void Login_Session::step() {
    if (Login_Quota::Give_Way ended = m_place.step()) post(std::move(ended));
}

// On a lossy link the browser's SCTP may back its resends off for longer than the idle limit, while its checks still
// come: they show that it is there, though not that it moves on, so they keep it from being swept but renew no place.
// Anyone may send a check with the credentials of logins, and write any address on it, so only a login whose
// handshake is over is kept: one whose browser has answered from that endpoint. Until then each step of the browser
// shows it, and a login that is held back for its turn, or whose browser has vanished, ends at the idle limit.
void Login_Session::on_login_check() {
    if (m_has_shaken_hands && server().clock().now() - m_opened < longest_login - Server::idle_limit) touch();
}

void Login_Session::hurry() {
    m_place.renew();
    if (!m_is_hurried.exchange(true)) m_turns.hurry(std::static_pointer_cast<Login_Session>(shared_from_this()));
}

// One that ends before its turn, whether its place was taken or its lane was too slow, has cost nothing yet. Its
// browser's next hello, with the cookie that it had shown, is hurried to its turn.
void Login_Session::pass_over() {
    server().passed_over().add(route().peer, server().clock().now());
}

// Until its handshake is over, a browser whose answer was lost repeats its hello, cookie and all, counting from its
// own last step: were the cookie taken no longer by then, because the login waited long for its turn or for the
// browser, or gave its place to a newcomer, the browser would be asked for another, which it does not answer. Anyone
// who receives at the endpoint may have a new cookie, so the memory spares the browser and gives a stranger nothing.
void Login_Session::on_end() {
    if (!m_has_had_turn) pass_over();
    if (m_has_had_turn && !m_has_shaken_hands) server().cut_short().add(route().peer, server().clock().now());
    if (!m_has_shaken_hands) server().credentials().cookies.remember(m_cookie, route().peer);
    m_place.reset();
}

void Login_Session::onChannelOpen(std::uint16_t stream, std::string_view, std::string_view) {
    if (stream == 0) sendText(exchange().hello());
}

void Login_Session::onTextMessage(std::string_view text) {
    const auto login = Login_Message::parse(text);
    if (!login) return;

    const auto unique_identifier = exchange().verify(*login);
    const auto session =
        unique_identifier ? Full_Session::create(server().shared_from_this(), *unique_identifier) : nullptr;
    if (!session) {
        close();
        return;
    }
    sendText(exchange().reply(session->ice_user_fragment(), session->ice_password()));
    // A lost datagram of the answer would lose the login, were it not sent again.
    finish();
}

Login_Exchange& Login_Session::exchange() {
    return m_exchange ? *m_exchange : m_exchange.emplace(server().credentials());
}

} // namespace com::zentravox::server::webrtc
