#pragma once

#include <memory>
#include <string>

#include "client/connection/alive_check.hpp"
#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/integration_source.hpp"
#include "client/connection/own_client.hpp"

namespace com::zentravox3::integrations {
class Background_Subscriptions;
}

namespace com::zentravox::client {

/// Asks the host about the user's integrations, and passes its answers on to the server. Call it with no lock held.
class Integrations {
public:
    Integrations(Connection_State& state, Command_Sender& sender, Own_Client& own, const Internal_Alive_Check& alive);

    void check_integration_status();

    /// Asks again for as long as the host says so. False if it offers no integrations.
    bool request_user_subscription_info(const std::string& request);

private:
    /// Holds nothing of the handler while the host runs, which may well destroy it.
    static bool ask(Integration_Source& source, const std::weak_ptr<Integrations>& asker, const std::string& request);

    void on_subscription_info(const std::string& request, const std::string& info, unsigned retry_seconds);

    Connection_State& m_state;
    Command_Sender& m_sender;
    Own_Client& m_own;
    const std::weak_ptr<Integrations> m_self;
    const std::shared_ptr<zentravox3::integrations::Background_Subscriptions> m_backgroundSubscriptions;
};

} // namespace com::zentravox::client
