#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "server/webrtc/session/login_exchange.hpp"
#include "server/webrtc/session/login_quota.hpp"
#include "server/webrtc/session/login_turns.hpp"
#include "server/webrtc/session/session.hpp"

namespace com::zentravox::server::webrtc {

/// A browser's first connection. It runs one login exchange, and closes whatever the outcome: once its answer has been
/// delivered, if it has one.
class Login_Session final : public Session {
public:
    /// How long a login may last, however its browser moves on. One whose browser shows no progress for
    /// `Server::idle_limit` ends sooner, unless its handshake is over and connectivity checks come from its endpoint.
    static constexpr std::chrono::seconds longest_login{30};

    /// Associates the new session with the browser's endpoint, or answers null. Once it is associated, it closes when
    /// its place gives way. It takes no datagram before `resume_handshake`. It waits for its turn among those of its
    /// lane.
    /// @param cookie  What the hello that opens it showed.
    static std::shared_ptr<Login_Session> open(const std::shared_ptr<Server>& server, Login_Quota::Place place,
                                               const Strand& strand, Login_Turns& turns, Byte_View cookie,
                                               std::unique_ptr<Dtls_Context> context, const Packet_Origin& route);

    Login_Session(const std::shared_ptr<Server>& server, Login_Quota::Place place, const Strand& strand,
                  Login_Turns& turns, Byte_View cookie);

    /// Its browser is there, and waits: it keeps its place, and takes its turn before the others of its lane that have
    /// shown nothing since their hellos.
    void hurry();

    /// Takes the first step of the handshake, whose answer the browser is to carry on. Once only.
    void take_turn();
    bool may_take_turn() const { return !is_closed() && !m_has_had_turn; }

    void on_login_check() override;

private:
    /// It has ended before its turn came. Its browser repeats its hello until it is answered.
    void pass_over();
    /// It has sent its part of a step, and waits for its browser's answer (`Login_Quota::Place::step`).
    void step();
    /// Gives its place back.
    void on_end() override;
    void on_progress() override;
    /// A browser that repeats its hello while it waits for its turn is there.
    void on_held_back() override { hurry(); }
    void onConnected() override;

    void onChannelOpen(std::uint16_t stream, std::string_view label, std::string_view protocol) override;
    void onTextMessage(std::string_view text) override;

    /// Made on first use, which keeps its key generation off the thread that reads the socket.
    Login_Exchange& exchange();

    std::optional<Login_Exchange> m_exchange;
    Login_Quota::Place m_place;
    const Bytes m_cookie;
    const Clock::time_point m_opened;
    Login_Turns& m_turns;
    std::atomic<bool> m_has_had_turn = false;
    std::atomic<bool> m_is_hurried = false;
    std::atomic<bool> m_has_shaken_hands = false;
};

} // namespace com::zentravox::server::webrtc
