#include "server/webrtc/session/login_session.hpp"

#include "server/webrtc/session/full_session.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {

Login_Session::Login_Session(const std::shared_ptr<Server>& server, Login_Quota::Place place)
    : Session(server, server->login_strand()), m_place(std::move(place)) {}

std::shared_ptr<Login_Session> Login_Session::open(const std::shared_ptr<Server>& server, Login_Quota::Place place) {
    const auto session = std::make_shared<Login_Session>(server, std::move(place));
    session->m_place.on_give_way([weak = session->weak_from_this()] {
        if (const auto crowded = weak.lock()) crowded->close();
    });
    session->hold_back();
    return session;
}

void Login_Session::take_turn() {
    m_place.renew();
    resume_handshake();
}

void Login_Session::onConnected() {
    m_place.renew();
}

void Login_Session::on_end() {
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
