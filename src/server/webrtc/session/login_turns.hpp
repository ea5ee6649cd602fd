#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace com::zentravox::server::webrtc {

class Login_Session;

/// The order in which new logins take their first handshake step. That step signs with the login key, which is costly,
/// and all logins share one strand; so they take turns network by network (the widest of `address_networks`), and a
/// crowd that one address or one site sends waits only for its own. Any thread may use it.
class Login_Turns {
public:
    /// Answers whether the caller must start taking turns, since none is under way.
    bool add(const std::string& network, std::weak_ptr<Login_Session> session);

    /// The session whose turn it is. Nothing once none waits, which ends the turns until the next `add`.
    std::shared_ptr<Login_Session> next();

private:
    std::mutex m_mutex; ///< Guards what follows.
    std::unordered_map<std::string, std::deque<std::weak_ptr<Login_Session>>> m_waiting;
    std::deque<std::string> m_order; ///< The networks that have logins waiting, the next first.
    bool m_is_taking_turns = false;
};

} // namespace com::zentravox::server::webrtc
