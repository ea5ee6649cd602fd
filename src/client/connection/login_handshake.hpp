#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/key_offer.hpp"
#include "client/connection/own_client.hpp"
#include "client/connection/playback_binding.hpp"
#include "common/encryption/key_manager.hpp"

namespace com::zentravox::client {

/// The build number in a version such as "1.0.0 [Build: 1767225600]"; 0 if it has none.
std::uint64_t build_number_of(std::string_view version);

/// The client's side of a login:
///
///     clientinitiv   ->                                   inside the packet engine's INIT exchange
///                    <-  initivexpand2 or initivxalpha
///     clientek or clientivxalpha, then clientinit  ->     the latter under the new keys
///                    <-  initserver, or an error
class Login_Handshake {
public:
    Login_Handshake(Connection_State& state, Command_Sender& sender, Own_Client& own, Playback_Binding& playback)
        : m_state(state), m_sender(sender), m_own(own), m_playback(playback) {}

    /// Under the handler lock, when the engine has a new connection.
    Error begin(std::unique_ptr<KeyManager> identity, std::string hwid);

    /// The scheme of old servers is no longer spoken.
    Error processInitIVExpand(const ParameterParser&) { return Error::server_version_is_too_old_for_command; }
    Error processInitIVExpand2(const ParameterParser& command) { return agree_on_keys(command, Key_Scheme::ed25519); }
    Error processInitIVXAlpha(const ParameterParser& command) { return agree_on_keys(command, Key_Scheme::x25519); }
    Error processInitServer(const ParameterParser& command);

private:
    std::vector<Protocol_Encryption_Cipher> allowed_ciphers() const;

    Error agree_on_keys(const ParameterParser& command, Key_Scheme scheme);
    Error ask_host_about(const std::string& server_key) const;
    Error answer_ed25519(Connection& link, const Key_Offer& offer);
    Error answer_x25519(Connection& link, const Key_Offer& offer);
    std::string prove(Byte_View data) const;
    Error abort(std::string_view reason) const;

    Error accept_login(Connection& link, const ParameterParser& command);

    Connection_State& m_state;
    Command_Sender& m_sender;
    Own_Client& m_own;
    Playback_Binding& m_playback;

    std::unique_ptr<KeyManager> m_pIdentity;
    std::string m_hwid;
};

} // namespace com::zentravox::client
