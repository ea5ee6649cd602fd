/*
 * Shares out first handshake steps in rotation among networks, and remembers peers whose logins
 * have ended. `add` queues a session and tells its caller whether to start a run of `next` calls,
 * which goes on until one returns null. The queues hold weak pointers, so they keep no login
 * alive.
 */
#include "server/webrtc/session/login_turns.hpp"

#include "server/webrtc/session/login_session.hpp"

namespace com::zentravox::server::webrtc {

bool Login_Turns::add(const std::string& network, std::weak_ptr<Login_Session> session) {
    const std::lock_guard lock(m_mutex);
    auto& waiting = m_waiting[network];
    // Emptied queues are erased in `next`, so an empty one is new here, and each network stands in
    // `m_order` once.
    if (waiting.empty()) m_order.push_back(network);
    waiting.push_back(std::move(session));
    ++m_size;
    return !std::exchange(m_is_taking_turns, true);
}

void Login_Turns::hurry(std::weak_ptr<Login_Session> session) {
    const std::lock_guard lock(m_mutex);
    if (m_hurried.size() < m_size) m_hurried.push_back(std::move(session));
}

std::shared_ptr<Login_Session> Login_Turns::next() {
    const std::lock_guard lock(m_mutex);
    // A session taken from here is left in its network's queue, and skipped there once it has had its turn.
    while (!m_hurried.empty()) {
        std::shared_ptr<Login_Session> session = m_hurried.front().lock();
        m_hurried.pop_front();
        if (session && session->may_take_turn()) return session;
    }
    while (!m_order.empty()) {
        const auto waiting = m_waiting.find(m_order.front());
        std::shared_ptr<Login_Session> session = waiting->second.front().lock();
        waiting->second.pop_front();
        --m_size;
        if (waiting->second.empty()) {
            m_waiting.erase(waiting);
            m_order.pop_front();
        } else {
            // With a1 and a2 waiting in one network and b1 in another, the turns go a1, b1, a2.
            m_order.push_back(std::move(m_order.front()));
            m_order.pop_front();
        }
        if (session && session->may_take_turn()) return session;
    }
    // Cleared under the lock that found the queues empty, so a later `add` answers true and no
    // login is stranded.
    m_is_taking_turns = false;
    return nullptr;
}

void Recent_Peers::add(const ZV_Endpoint_Both& peer, Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    if (m_order.size() == capacity) {
        // A peer added at 1 s and again at 5 s has two entries here; dropping the first must spare
        // the newer time.
        if (const auto entry = m_peers.find(m_order.front().second);
            entry != m_peers.end() && entry->second == m_order.front().first)
            m_peers.erase(entry);
        m_order.pop_front();
    }
    m_peers[peer] = now;
    m_order.emplace_back(now, peer);
}

bool Recent_Peers::take(const ZV_Endpoint_Both& peer, Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_peers.find(peer);
    if (entry == m_peers.end()) return false;
    const bool is_recent = now - entry->second <= memory;
    // Forgotten even when too old, so one `add` counts once at most.
    m_peers.erase(entry);
    return is_recent;
}

std::size_t Login_Turns::size() const {
    const std::lock_guard lock(m_mutex);
    return m_size;
}

} // namespace com::zentravox::server::webrtc
