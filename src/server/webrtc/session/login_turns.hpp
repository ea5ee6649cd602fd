#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/clock.hpp"
#include "common/packet/endpoint.hpp"

namespace com::zentravox::server::webrtc {

class Login_Session;

/// The order in which the new logins of one lane (`Server::Login_Lane`) take their first handshake step. That step
/// signs with the login key, which is costly, and the logins of a lane share one strand; so they take turns network by
/// network (the widest of `address_networks`), and a crowd that one address or one site sends waits only for its own.
/// Any thread may use it.
class Login_Turns {
public:
    /// Answers whether the caller must start taking turns, since none is under way.
    bool add(const std::string& network, std::weak_ptr<Login_Session> session);

    /// Gives a session that waits its turn before any other whose browser has not shown itself since its hello.
    void hurry(std::weak_ptr<Login_Session> session);

    /// The session whose turn it is. Nothing once none waits, which ends the turns until the next `add`.
    std::shared_ptr<Login_Session> next();

    /// How many wait, the closed among them.
    std::size_t size() const;

private:
    mutable std::mutex m_mutex; ///< Guards what follows.
    std::unordered_map<std::string, std::deque<std::weak_ptr<Login_Session>>> m_waiting;
    std::deque<std::string> m_order;                    ///< The networks that have logins waiting, the next first.
    std::deque<std::weak_ptr<Login_Session>> m_hurried; ///< Also in `m_waiting`, and taken first.
    std::size_t m_size = 0;
    bool m_is_taking_turns = false;
};

/// Peers whose logins ended lately, each remembered until it is taken. Any thread may use it.
class Recent_Peers {
public:
    static constexpr std::chrono::seconds memory{10};
    /// Beyond these, the oldest are forgotten first.
    static constexpr std::size_t capacity = 4096;

    void add(const ZV_Endpoint_Both& peer, Clock::time_point now);

    /// Whether the peer was passed over lately. It is forgotten then.
    bool take(const ZV_Endpoint_Both& peer, Clock::time_point now);

private:
    std::mutex m_mutex; ///< Guards what follows.
    std::unordered_map<ZV_Endpoint_Both, Clock::time_point> m_peers;
    std::deque<std::pair<Clock::time_point, ZV_Endpoint_Both>> m_order; ///< The first to be forgotten first.
};

} // namespace com::zentravox::server::webrtc
