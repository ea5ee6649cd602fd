#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/connection/connection_state.hpp"
#include "common/commands/parameter_builder.hpp"

namespace com::zentravox::client {

/// Return codes that begin with this are the library's: "__<tag>_<the host's code>".
inline constexpr std::string_view internal_code_prefix = "__";
inline constexpr char internal_tag_end = '_';

/// The tags of the library's questions about files that it has uploaded, and of the request that opens each of them.
/// The tags of other requests are never these.
inline constexpr std::uint16_t stored_size_tag = 0;
inline constexpr std::uint16_t question_opening_tag = 0xffff;

constexpr bool is_file_question_tag(std::uint16_t tag) {
    return tag == stored_size_tag || tag == question_opening_tag;
}

/// Hands commands to the packet engine. Success means queued, not carried out; a command that the queue cannot take
/// whole is refused with `currently_not_possible`.
class Command_Sender {
public:
    explicit Command_Sender(Connection_State& state) : m_state(state) {}

    /// @param return_code  The host's, or null.
    /// @param tag          By which the library knows the reply to a request of its own.
    Error sendCommandPacket(const ParameterBuilder& command, const char* return_code = nullptr,
                            std::optional<std::uint16_t> tag = {});
    Error sendCommandLowPacket(const ParameterBuilder& command, const char* return_code);

    /// As `sendCommandPacket`, for a request that was made while the connection that `attempt` counts was the
    /// handler's: once that connection has ended it gives `not_connected`, whatever connection there is now.
    Error send_on_connection(std::uint64_t attempt, const ParameterBuilder& command, const char* return_code,
                             std::optional<std::uint16_t> tag = {});

    /// A command of the handshake, which needs no login.
    Error send_initial(const ParameterBuilder& command);

    /// The last command of a connection.
    Error send_final(const ParameterBuilder& command);

    Error sendRequestKick(std::span<const ClientID> clients, std::string_view message, ReasonID reason,
                          const char* return_code);
    void request_server_variables() { sendCommandPacket(ParameterBuilder("servergetvariables")); }

private:
    template <class Packet>
    Error send(const ParameterBuilder& command, const char* return_code, std::optional<std::uint16_t> tag,
               std::optional<std::uint64_t> attempt = {});
    Error send_marked(const ParameterBuilder& command, ConnectStatus least, void (OutgoingCommandPacket::*mark)());

    Connection_State& m_state;
};

} // namespace com::zentravox::client
