/*
 * Builds an invoker's ID, notification parameters and log text from one client record, with a null
 * record standing for the server in all three.
 */
#include "server/virtual_server/core/invoker.hpp"

#include "server/virtual_server/core/log_texts.hpp"

namespace com::zentravox::server {
namespace {

std::string buildInvokerParameters(const Client* client) {
    ParameterBuilder parameters;
    if (!client) return parameters.add("invokerid", by_server).add("invokername", "Server").getResult();
    return parameters.add("invokerid", client->getClientID())
        .add("invokername", client->nickname())
        .add("invokeruid", client->unique_identifier())
        .getResult();
}

} // namespace

Invoker::Invoker(Server_Context& server, const Client* client)
    : m_server(&server),
      m_id(client ? client->getClientID() : by_server),
      m_parameters(buildInvokerParameters(client)),
      m_log_text(clientLogText(client)) {}

std::optional<Invoker> Invoker::find(Server_Context& server, ClientID id) {
    // The error of `touchClient` serves as the check that the client is there. Without this
    // return, a missing client's null record would make an invoker with ID 0, to which `ask`
    // grants everything.
    if (id != by_server && server.touchClient(id)) return std::nullopt;
    return Invoker(server, server.tree->getClient(id));
}

} // namespace com::zentravox::server
