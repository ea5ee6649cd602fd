#pragma once

#include <memory>
#include <optional>

#include "server/webrtc/session/login_exchange.hpp"
#include "server/webrtc/session/login_quota.hpp"
#include "server/webrtc/session/session.hpp"

namespace com::zentravox::server::webrtc {

/// A browser's first connection. It runs one login exchange, and closes whatever the outcome: once its answer has been
/// delivered, if it has one.
class Login_Session final : public Session {
public:
    /// Closes when its place gives way. It takes no datagram before `resume_handshake`.
    static std::shared_ptr<Login_Session> open(const std::shared_ptr<Server>& server, Login_Quota::Place place);

    Login_Session(const std::shared_ptr<Server>& server, Login_Quota::Place place);

    /// Takes the first step of the handshake, whose answer the browser is to carry on.
    void take_turn();

private:
    /// Gives its place back.
    void on_end() override;
    void onConnected() override;

    void onChannelOpen(std::uint16_t stream, std::string_view label, std::string_view protocol) override;
    void onTextMessage(std::string_view text) override;

    /// Made on first use, which keeps its key generation off the thread that reads the socket.
    Login_Exchange& exchange();

    std::optional<Login_Exchange> m_exchange;
    Login_Quota::Place m_place;
};

} // namespace com::zentravox::server::webrtc
