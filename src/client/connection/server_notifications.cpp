/*
 * Turns the server's messages into updates of the mirrored server variables and events for the
 * host. A handler reads its parameters before it posts, so a malformed message returns its error
 * and raises no event. Replies take the longest path: processError recognises a request of the
 * library by the prefix of its return code, has settle_own_request settle it and strip the
 * library's part, and passes on to report what still concerns the host. It holds the handler's
 * lock from the parse until the reply is settled, and must give it up before the file manager is
 * told.
 */
#include "client/connection/server_notifications.hpp"

#include <utility>

#include "client/connection/notification_reading.hpp"
#include "client/connection/quota_units.hpp"

namespace com::zentravox::client {
namespace {

// The pointer borrows from the optional, so it is good only while that string lives unchanged.
const char* text_or_null(const std::optional<std::string>& text) {
    return text ? text->c_str() : no_text;
}

} // namespace

Error Server_Notifications::read_server_properties(const ParameterParser& command) {
    // The lock covers both the stored variables and the protocol version, which decides how
    // incoming values are converted.
    const auto lock = m_state.lock();
    return m_state.m_pcurServerVariables.parsString(command, vf_all,
                                                    incoming_server_transform(m_state.m_serverProtocolVersion));
}

Error Server_Notifications::processServerEdited(const ParameterParser& command) {
    InvokerData editor;
    // The invoker is read first, so a broken invoker block leaves the stored variables untouched.
    if (auto error = parseInvokerBlock(command, editor)) return error;
    if (auto error = read_server_properties(command)) return error;
    // Dimming is followed up only when the edit names it, and only after the new value has been
    // stored.
    if (command.existsParam("virtualserver_priority_speaker_dimm_modificator")) m_playback.follow_dimming();
    m_state.events.post(&ClientUIFunctions::onServerEditedEvent, editor.id, editor.name, editor.unique_identifier);
    m_sender.request_server_variables();
    return Error::ok;
}

Error Server_Notifications::processServerUpdated(const ParameterParser& command) {
    if (auto error = read_server_properties(command)) return error;
    m_state.events.post(&ClientUIFunctions::onServerUpdatedEvent);
    return Error::ok;
}

Error Server_Notifications::processError(const ParameterParser& command) {
    // Not const, because the lock is released early for the file manager or moved into the
    // connector. Settling a file question takes it again on this thread, so it has to be
    // re-entrant.
    auto lock = m_state.lock();
    Reply reply;
    if (auto error =
            read_parameters(command, "id", reply.code, "msg", reply.message, "return_code", reply.return_code)) {
        return error;
    }
    const bool is_own_request = reply.return_code && reply.return_code->starts_with(internal_code_prefix);
    if (is_own_request) {
        if (auto error = settle_own_request(reply)) return error;
    }
    if (reply.is_for_the_library) {
        lock.unlock();
        if (reply.stored_size) m_transfers.take_stored_size(*reply.stored_size);
        return Error::ok;
    }
    // A success that carries no code of the host's ends here. With one, the host still gets its
    // event, success or not.
    if (is_own_request && reply.code == ERROR_ok && !reply.return_code) return Error::ok;
    if (auto error = report(reply, command)) return error;
    // This is reached even when report held the event back, so a refused login ends the attempt
    // either way.
    if (m_state.m_connectStatus == STATUS_CONNECTING) m_connector.statusDisconnected(std::move(lock));
    return Error::ok;
}

/// Leaves the reply with only the host's part of the return code, if there is one.
Error Server_Notifications::settle_own_request(Reply& reply) {
    // After the prefix come a tag, the end mark and perhaps the host's own code. With tag 7 and
    // host code "abc", the tag parses as 7 and return_code becomes "abc"; with nothing behind the
    // mark it stays empty. A missing mark or an unreadable tag is an invalid parameter.
    const std::string code = std::exchange(reply.return_code, std::nullopt)->substr(internal_code_prefix.size());
    const std::size_t end = code.find(internal_tag_end);
    const auto tag = strings::Number::parse<std::uint16_t>(std::string_view(code).substr(0, end));
    if (end == std::string::npos || !tag) return Error::invalid_parameter;
    if (end + 1 < code.size()) reply.return_code = code.substr(end + 1);
    if (!is_file_question_tag(*tag)) return m_own.settle_update(*tag, reply.code == ERROR_ok);
    // The host asked nothing.
    if (*tag == question_opening_tag) {
        m_transfers.settle_opening();
    } else {
        reply.stored_size = m_transfers.settle_stored_size_question();
    }
    reply.is_for_the_library = true;
    return Error::ok;
}

// A reply with an extra message is always posted. Without one, a reply that names a failed
// permission, or says that the command was not found, is dropped silently and still counts as
// handled.
Error Server_Notifications::report(const Reply& reply, const ParameterParser& command) const {
    const auto extra_message = command.getOptionalParamValue("extra_msg");
    if (!extra_message) {
        std::optional<std::uint32_t> failed_permission;
        if (auto error = command.get("failed_permid", failed_permission)) return error;
        if (failed_permission || reply.code == ERROR_command_not_found) return Error::ok;
    }
    m_state.events.post(&ClientUIFunctions::onServerErrorEvent, reply.message, reply.code,
                        text_or_null(reply.return_code), text_or_null(extra_message));
    return Error::ok;
}

Error Server_Notifications::processTextMessage(const ParameterParser& command) {
    std::uint16_t mode = 0;
    std::string message;
    ClientID target = 0;
    InvokerData sender;
    if (auto error = read_parameters(command, "targetmode", mode, "msg", message)) return error;
    // Only a message to a single client names its target; for the other modes the host is given 0.
    if (auto error = mode == TEXT_TARGET_CLIENT ? command.get("target", target) : Error::ok) return error;
    if (auto error = parseInvokerBlock(command, sender)) return error;
    m_state.events.post(&ClientUIFunctions::onTextMessageEvent, mode, target, sender.id, sender.name,
                        sender.unique_identifier, message);
    return Error::ok;
}

Error Server_Notifications::processNotifyChatLoginToken(const ParameterParser& command) {
    return report_token(command, &ClientUIFunctions::onChatLoginTokenEvent);
}

Error Server_Notifications::processNotifyAuthenticationToken(const ParameterParser& command) {
    return report_token(command, &ClientUIFunctions::onAuthenticationTokenEvent);
}

// Both kinds of token share this path and differ only in the callback. The status is checked
// before the token is read, so a message that comes too early yields not_connected whatever it
// holds.
Error Server_Notifications::report_token(const ParameterParser& command, Token_Callback callback) const {
    if (m_state.m_connectStatus < STATUS_CONNECTION_ESTABLISHING) return Error::not_connected;
    std::string token;
    if (auto error = command.get("token", token)) return error;
    m_state.events.post(callback, token);
    return Error::ok;
}

} // namespace com::zentravox::client
