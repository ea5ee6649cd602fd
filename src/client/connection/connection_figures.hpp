#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/property_access.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

/// A voice packet's latency byte counts thirds of a millisecond.
inline constexpr double latency_steps_per_millisecond = 3;

/// The figures of connections: the own one as it is measured here, and those of other clients and of the whole server
/// as the server last reported them.
class Connection_Figures {
public:
    Connection_Figures(Connection_State& state, Command_Sender& sender) : m_state(state), m_sender(sender) {}

    /// For `std::uint64_t`, `double` and `std::string`. Client 0 is the own one.
    template <class Value>
    Error of_client(ClientID client, std::size_t index, Value& value) const;

    Error of_server(std::size_t index, auto& value) const {
        const auto lock = m_state.lock();
        if (!m_state.is_logged_in()) return Error::not_connected;
        return read_property(m_pServerConnectionVariables, index, value);
    }

    /// How much a client's latency varies, in milliseconds; a typical value where that is not known.
    double ping_deviation(ClientID client) const;

    Error requestConnectionInfo(ClientID client, const char* return_code);
    Error cleanupCachedConnectionInfo(ClientID client);

    Error processConnectionInfo(const ParameterParser& command);
    Error processConnectionInfoRequest(const ParameterParser& command);
    Error processServerConnectionInfo(const ParameterParser& command);

    /// Under the handler lock. The figures of clients stay until the host cleans them up.
    void connection_ended() { m_pServerConnectionVariables = empty_record(); }

private:
    static Variables empty_record() { return Variables(registeredConnectionVariables(Role::client)); }

    template <class Value>
    Error of_own_client(std::size_t index, Value& value) const;
    template <class Value>
    Error of_other_client(ClientID client, std::size_t index, Value& value) const;
    Error of_file_transfers(std::size_t index, double& value) const;
    Error deviation_heard_from(ClientID client, double& value) const;
    Error cache(ClientID client, const ParameterParser& report);

    Connection_State& m_state;
    Command_Sender& m_sender;
    Variables m_pServerConnectionVariables = empty_record();
    std::map<ClientID, Variables> m_cachedConnectionInfo;
};

} // namespace com::zentravox::client
