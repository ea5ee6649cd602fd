#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/property_access.hpp"

namespace com::zentravox::client {

/// The own client's record as a connection leaves it: with the library's version, and without what a server gave it.
Variables reset_client_self_variables(Variables previous);

/// The own client's properties, three times over: as the host has them, as they were sent, and as the server has
/// confirmed them. An update sends the difference of the first two, and a refusal sets the second back to the third.
class Own_Client {
public:
    Own_Client(Connection_State& state, Command_Sender& sender);

    template <class Value>
    Error get(std::size_t index, Value& value) const {
        const auto lock = m_state.lock();
        return read_property(m_pSelfVariables, index, value);
    }

    template <class Value>
    Error set(std::size_t index, const Value& value) {
        const auto lock = m_state.lock();
        if (index == CLIENT_NICKNAME) m_sendNicknameOnUpdate = true;
        if (index == CLIENT_IS_CHANNEL_COMMANDER) m_sendChannelCommanderOnUpdate = true;
        return write_property(m_pSelfVariables, index, value);
    }

    /// @return `ok_0x0003` when there is nothing to send.
    Error updateSelfClient(const char* return_code = nullptr);
    Error updateSelfClientRecordingStatus(bool recording);

    /// Whether the connection has a working device: CLIENT_INPUT_HARDWARE or CLIENT_OUTPUT_HARDWARE.
    bool has_hardware(ClientProperty property) const;
    void announce_hardware(ClientProperty property, bool present);

    /// @name Under the handler lock
    /// @{
    Variables& record() { return m_pSelfVariables; }

    /// The properties of the login, which from now on count as sent and confirmed.
    std::string take_login_parameters();

    /// Takes a value from the server, so that it is not sent back.
    void adopt(ClientProperty property, const std::string& value);

    /// Applies the server's verdict on an update. `invalid_parameter` if none has this tag.
    Error settle_update(std::uint16_t tag, bool accepted);

    void connection_ended();
    /// @}

private:
    void end_playback_on_mute() const;
    std::string changes();
    std::optional<std::uint16_t> next_tag();

    Connection_State& m_state;
    Command_Sender& m_sender;

    Variables m_pSelfVariables;
    Variables m_pSelfSentVariables;
    Variables m_pSelfConfirmedVariables;

    /// The server changes these two as well, so they are sent when the host has set them, and only then.
    bool m_sendNicknameOnUpdate = false;
    bool m_sendChannelCommanderOnUpdate = false;

    /// The parameters of each update that waits for its reply.
    std::map<std::uint16_t, std::string> m_pendingSelfUpdates;
    std::uint16_t m_selfUpdateTag = 0;
};

} // namespace com::zentravox::client
