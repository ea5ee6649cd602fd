#include "server/webrtc/session/login_turns.hpp"

#include "server/webrtc/session/login_session.hpp"

namespace com::zentravox::server::webrtc {

bool Login_Turns::add(const std::string& network, std::weak_ptr<Login_Session> session) {
    const std::lock_guard lock(m_mutex);
    auto& waiting = m_waiting[network];
    if (waiting.empty()) m_order.push_back(network);
    waiting.push_back(std::move(session));
    return !std::exchange(m_is_taking_turns, true);
}

std::shared_ptr<Login_Session> Login_Turns::next() {
    const std::lock_guard lock(m_mutex);
    while (!m_order.empty()) {
        const auto waiting = m_waiting.find(m_order.front());
        std::shared_ptr<Login_Session> session = waiting->second.front().lock();
        waiting->second.pop_front();
        if (waiting->second.empty()) {
            m_waiting.erase(waiting);
            m_order.pop_front();
        } else {
            m_order.push_back(std::move(m_order.front()));
            m_order.pop_front();
        }
        if (session && !session->is_closed()) return session;
    }
    m_is_taking_turns = false;
    return nullptr;
}

} // namespace com::zentravox::server::webrtc
