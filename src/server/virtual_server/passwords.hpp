#pragma once

#include <string>
#include <string_view>

#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/start_options.hpp"

// A password is hashed twice: by whoever sends it, and again with the server's salt to be stored.
// All but `hashWithServerSalt` call the host.

namespace com::zentravox::server {

/// What becomes of a password that is the empty one.
enum class Empty_Password { keep, clear };

/// Turns a plain password into the form that clients send. Only the host's own hash can fail.
Error hashPassword(Server_Context& server, std::string& password);

std::string hashWithServerSalt(const Server_Context& server, std::string_view password);

/// What is stored for the empty password.
std::string stored_empty_password(Server_Context& server);

/// If the record sets the password, these bring it into its stored form and set the flag that says there is one.
Error normalizeChannelPassword(Server_Context& server, Variables& record, Password_Form form, Empty_Password empty);
Error normalizeServerPassword(Server_Context& server, Variables& record, Password_Form form, Empty_Password empty);

/// These take the password as the client sent it. The host's answer, if it has one, replaces the comparison.
/// After a success the client is still there.
Error checkServerPassword(Server_Context& server, ClientID client, const std::string& password);
Error checkChannelPassword(Server_Context& server, ClientID client, ChannelID channel, const std::string& password);

} // namespace com::zentravox::server
