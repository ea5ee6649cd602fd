/*
 * Passes the host's answers about integrations on to the server. Both requests give the host a
 * callback with a weak reference to this object, so a late reply finds out for itself whether the
 * handler still exists. Integration types go straight out as a command, while subscription info is
 * stored in the own client and sent with its update. A subscription reply that names a retry time
 * leads to the same request again later.
 */
#include "client/connection/integrations.hpp"

#include "client/connection/background_subscriptions.hpp"

namespace com::zentravox::client {

using zentravox3::integrations::Background_Subscriptions;

Integrations::Integrations(Connection_State& state, Command_Sender& sender, Own_Client& own,
                           const Internal_Alive_Check& alive)
    : m_state(state),
      m_sender(sender),
      m_own(own),
      m_self(alive.add(*this)),
      m_backgroundSubscriptions(
          state.services.background_actions.create_and_register<Background_Subscriptions>(state.services.io_context)) {}

void Integrations::check_integration_status() {
    Integration_Source* const source = m_state.services.integrations;
    if (!source) return;
    source->get_serialized_user_integration_types([asker = m_self](const std::string& types) {
        const auto self = asker.lock();
        // An empty text means there is nothing to report, so the server gets no command.
        if (!self || types.empty()) return;
        self->m_sender.sendCommandPacket(
            ParameterBuilder("newintegrationrequestdata").add("client_integration", types));
    });
}

bool Integrations::request_user_subscription_info(const std::string& request) {
    Integration_Source* const source = m_state.services.integrations;
    return source && ask(*source, m_self, request);
}

bool Integrations::ask(Integration_Source& source, const std::weak_ptr<Integrations>& asker,
                       const std::string& request) {
    return source.trigger_request_user_subscription_info(
        request, [asker, request](const std::string& info, unsigned retry_seconds) {
            if (const auto self = asker.lock()) self->on_subscription_info(request, info, retry_seconds);
        });
}

void Integrations::on_subscription_info(const std::string& request, const std::string& info, unsigned retry_seconds) {
    // A reply that comes outside a login is dropped whole: its info is not stored, and no retry is
    // started.
    if (!m_state.is_logged_in())
        return m_state.log.warning("wrong connection status for integration subscription reply");
    if (!info.empty()) {
        m_own.set(CLIENT_ACTIVE_INTEGRATIONS_INFO, info);
        m_own.updateSelfClient();
    }
    // Info and retry time are independent. An empty info with 30 stores nothing and asks again in
    // 30 seconds; an info with 0 is stored and ends the asking.
    if (retry_seconds == 0) return;
    m_state.log.info("subscription info not present yet - next request in ", retry_seconds, " seconds");
    m_backgroundSubscriptions->async_request_in(
        std::chrono::seconds(retry_seconds),
        [source = m_state.services.integrations, asker = m_self, request] { ask(*source, asker, request); });
}

} // namespace com::zentravox::client
