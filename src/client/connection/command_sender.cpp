/*
 * Turns a finished command text into a packet and queues it, doing its checks and the queueing
 * under one hold of the handler lock. Ordinary commands need a login and pass through `send`,
 * which adds the return code; the first and the last command of a connection pass through
 * `send_marked`, which takes no return code and asks only for a least status. Both paths refuse
 * once the host has stopped the connection, and both refuse a text that the server would discard.
 */
#include "client/connection/command_sender.hpp"

#include <utility>

#include "common/commands/parameter_strings.hpp"
#include "common/packet/incoming_command.hpp"
#include "common/packet/outgoing_command.hpp"

namespace com::zentravox::client {

namespace {

/// A server discards a longer command unread, and so never answers it.
bool is_taken_by_server(std::string_view command) {
    return command.size() <= IncomingResendingPacket::largest_joined(Role::server);
}

} // namespace

template <class Packet>
Error Command_Sender::send(const ParameterBuilder& command, const char* return_code, std::optional<std::uint16_t> tag,
                           std::optional<std::uint64_t> attempt) {
    const auto lock = m_state.lock();
    // The attempt is compared under the lock that also covers the queueing, so a request made for
    // an ended connection cannot slip into the next one.
    if (!m_state.is_logged_in() || m_state.m_leaving || (attempt && *attempt != m_state.m_attempt))
        return Error::not_connected;
    const std::string_view host_code = return_code ? return_code : "";
    // A host code such as "__7_x" would read as the library's own tag 7, so it is refused before
    // any text is built.
    if (host_code.starts_with(internal_code_prefix)) {
        m_state.log.error("Invalid return code \"", host_code, "\", return codes may not begin with the sequence \"",
                          internal_code_prefix, "\"");
        return Error::invalid_parameter;
    }

    std::string text = command.getResult();
    // Tag 5 with the host code "abc" gives "return_code=__5_abc", and tag 5 alone gives "__5_".
    // With neither a tag nor a code the parameter is left out.
    if (tag || return_code) text += " return_code=";
    if (tag) text += concat(internal_code_prefix, *tag, internal_tag_end);
    ParameterStrings::append_escaped(text, host_code);
    // Measured only now, because the escaped return code counts towards the size too.
    if (!is_taken_by_server(text)) return Error::invalid_parameter_size;
    return m_state.m_pPacketHandler.queue_command(Packet(Role::client, text, m_state.m_clientID));
}

Error Command_Sender::sendCommandPacket(const ParameterBuilder& command, const char* return_code,
                                        std::optional<std::uint16_t> tag) {
    return send<OutgoingCommandPacket>(command, return_code, tag);
}

Error Command_Sender::send_on_connection(std::uint64_t attempt, const ParameterBuilder& command,
                                         const char* return_code, std::optional<std::uint16_t> tag) {
    return send<OutgoingCommandPacket>(command, return_code, tag, attempt);
}

Error Command_Sender::sendCommandLowPacket(const ParameterBuilder& command, const char* return_code) {
    return send<OutgoingCommandLowPacket>(command, return_code, std::nullopt);
}

Error Command_Sender::send_marked(const ParameterBuilder& command, ConnectStatus least,
                                  void (OutgoingCommandPacket::*mark)()) {
    const auto lock = m_state.lock();
    if (m_state.m_connectStatus < least || m_state.m_leaving) return Error::not_connected;
    const std::string text = command.getResult();
    if (!is_taken_by_server(text)) return Error::invalid_parameter_size;
    OutgoingCommandPacket packet(Role::client, text, m_state.m_clientID);
    (packet.*mark)();
    return m_state.m_pPacketHandler.queue_command(std::move(packet));
}

Error Command_Sender::send_initial(const ParameterBuilder& command) {
    return send_marked(command, STATUS_CONNECTING, &OutgoingCommandPacket::makeInitialPacket);
}

// Must be called before `m_leaving` is set, since `send_marked` refuses everything after that.
Error Command_Sender::send_final(const ParameterBuilder& command) {
    return send_marked(command, STATUS_CONNECTED, &OutgoingCommandPacket::makeFinalPacket);
}

Error Command_Sender::sendRequestKick(std::span<const ClientID> clients, std::string_view message, ReasonID reason,
                                      const char* return_code) {
    ParameterBuilder command("clientkick");
    command.add("reasonid", reason).add("reasonmsg", message);
    // The reason shares the first parameter set with the first client. For clients 5 and 9, the
    // first set holds the reason and clid 5, the second only clid 9.
    for (const ClientID client : clients) command.add("clid", client).nextParameterSet();
    return sendCommandPacket(command, return_code);
}

} // namespace com::zentravox::client
