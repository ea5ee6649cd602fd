#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/property_access.hpp"

namespace com::zentravox::client {

/// Collects the host's changes to one channel, and to one server, until a flush sends them as one command. They need
/// no connection and outlast one. A flush that names another target leaves them in place.
class Staged_Edits {
public:
    Staged_Edits(Connection_State& state, Command_Sender& sender) : m_state(state), m_sender(sender) {}

    /// Channel 0 is one that is to be created.
    Error set_channel_property(ChannelID channel, std::size_t index, const auto& value) {
        const auto lock = m_state.lock();
        if (m_pChannelEdit && m_pChannelEdit->target != channel) {
            return refuse(Error::invalid_channel_id, "Invalid channel edit, did you forget to flush()?");
        }
        return stage(m_pChannelEdit, channel, registeredChannelVariables(), index, value);
    }

    Error set_server_property(std::uint64_t server, std::size_t index, const auto& value) {
        const auto lock = m_state.lock();
        if (m_pServerEdit && m_pServerEdit->target != server) {
            return refuse(Error::invalid_server_id, "Invalid server edit, did you forget to flush()?");
        }
        return stage(m_pServerEdit, server, registeredVirtualServerVariables(), index, value);
    }

    /// @return `ok_0x0003` when nothing differs from the channel as it is.
    Error updateChannel(ChannelID channel, const char* return_code);
    Error createChannel(ChannelID parent, const char* return_code);
    Error updateServer(std::uint64_t server, const char* return_code);

private:
    struct Edit {
        std::uint64_t target;
        Variables properties;
    };

    /// A value that is refused neither begins an edit nor leaves a trace in one.
    static Error stage(std::optional<Edit>& edit, std::uint64_t target, const VariablesPrototype& table,
                       std::size_t index, const auto& value) {
        Variables properties = edit ? edit->properties : Variables(table);
        if (auto error = write_property(properties, index, value)) return error;
        edit.emplace(Edit{target, std::move(properties)});
        return Error::ok;
    }

    static Variables take(std::optional<Edit>& edit) { return std::exchange(edit, std::nullopt)->properties; }

    Error refuse(Error error, std::string_view warning) const;

    Connection_State& m_state;
    Command_Sender& m_sender;
    std::optional<Edit> m_pChannelEdit;
    std::optional<Edit> m_pServerEdit;
};

} // namespace com::zentravox::client
