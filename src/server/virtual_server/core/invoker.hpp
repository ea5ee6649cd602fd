#pragma once

#include <optional>
#include <string>
#include <utility>

#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// The invoker's ID when the server, or the host through it, acts.
inline constexpr ClientID by_server = 0;

/// Puts one of the questions of `Server_Permissions` about a client to the host. If that succeeds, the client is still
/// there; anything else may be gone.
template <class Question, class... Arguments>
Error ask_permission(Server_Context& server, ClientID id, Question question, Arguments&&... arguments) {
    const Client* client = server.tree->getClient(id);
    if (!client) return Error::invalid_client_id;
    const auto answer =
        (server.services.permissions.*question)(server.id, *client, std::forward<Arguments>(arguments)...);
    if (auto refusal = answer.value_or(Error::ok)) return refusal;
    return server.tree->getClient(id) ? Error::ok : Error::invalid_client_id;
}

/// Who asked for an operation: a client, or the server itself. It keeps its texts, because a callback may remove the
/// client before the operation ends.
class Invoker {
public:
    /// Nothing for a client that is gone. One that is there counts as active from now.
    static std::optional<Invoker> find(Server_Context& server, ClientID id);

    /// The server.
    explicit Invoker(Server_Context& server) : Invoker(server, nullptr) {}

    ClientID id() const { return m_id; }
    bool is_server() const { return m_id == by_server; }

    /// Null for the server, and for a client that has gone meanwhile.
    Client* client() const { return m_server->tree->getClient(m_id); }

    /// `invokerid`, `invokername` and a client's `invokeruid`, for notifications.
    const std::string& parameters() const { return m_parameters; }
    const std::string& log_text() const { return m_log_text; }

    /// As `ask_permission`; the server needs none.
    template <class Question, class... Arguments>
    Error ask(Question question, Arguments&&... arguments) const {
        return is_server() ? Error::ok
                           : ask_permission(*m_server, m_id, question, std::forward<Arguments>(arguments)...);
    }

private:
    Invoker(Server_Context& server, const Client* client);

    Server_Context* m_server;
    ClientID m_id;
    std::string m_parameters;
    std::string m_log_text;
};

} // namespace com::zentravox::server
