#pragma once

#include <string_view>

#include "server/virtual_server/commands/command.hpp"

namespace com::zentravox::server {

/// The groups in which the host can disable commands. The values are those of the public interface.
enum class Command_Group : int {
    connection_info,
    client_move,
    client_mute,
    client_kick,
    channel_create,
    channel_edit,
    channel_move,
    channel_delete,
    channel_description,
    channel_subscribe,
    server_connection_info,
    text_message,
    file_transfer,
    none, ///< Cannot be disabled.
};

struct Command_Entry {
    std::string_view name;
    Command_Handler* handler;
    Command_Group group = Command_Group::none;
    Error without_server = Error::invalid_server_id; ///< The reply when the virtual server does not run.

    /// A transport's own notice, which no client may send.
    bool is_internal() const { return name.starts_with("dummy_"); }
};

/// Null for an unknown name.
const Command_Entry* find_command(std::string_view name);

} // namespace com::zentravox::server
