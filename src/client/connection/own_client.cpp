/*
 * Carries the host's changes to the server and keeps track of what became of them. An update is
 * built as a difference, sent under a tag and kept as text until settle_update takes the reply
 * with that tag. Login makes all three records equal, and the end of a connection drops the
 * updates still waiting. Methods that do not lock for themselves rely on the caller to hold the
 * handler lock.
 */
#include "client/connection/own_client.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "common/commands/parameter_parser.hpp"
#include "common/encryption/crypt.hpp"

namespace com::zentravox::client {
namespace {

constexpr int updatable = vf_public | vf_write_only;
constexpr std::array output_mutes{CLIENT_OUTPUT_MUTED, CLIENT_OUTPUTONLY_MUTED};

} // namespace

// Works on its own copy, so the caller must assign the result. Properties not named here, such as
// the nickname, survive.
Variables reset_client_self_variables(Variables previous) {
    previous.setVariableAsString(CLIENT_VERSION, Crypt::getFullVersionString());
    previous.setVariableAsString(CLIENT_VERSION_SIGN, Crypt::getVersionSignString());
    previous.setVariableAsString(CLIENT_PLATFORM, Crypt::getVersionPlatform());
    previous.setVariableAsBool(CLIENT_FLAG_TALKING, false);
    for (const auto property : {CLIENT_MYZENTRAVOX_ID, CLIENT_ACTIVE_INTEGRATIONS_INFO, CLIENT_USER_TAG}) {
        previous.setVariableAsString(property, "");
    }
    return previous;
}

// The second and third records copy the first, which therefore has to stay declared before them.
Own_Client::Own_Client(Connection_State& state, Command_Sender& sender)
    : m_state(state),
      m_sender(sender),
      m_pSelfVariables(reset_client_self_variables(Variables(registeredClientVariables()))),
      m_pSelfSentVariables(m_pSelfVariables),
      m_pSelfConfirmedVariables(m_pSelfVariables) {}

Error Own_Client::updateSelfClient(const char* return_code) {
    const auto lock = m_state.lock();
    if (!m_state.is_logged_in()) return Error::not_connected;
    // Has to run before the sent record takes over the new values, because a fresh mute shows only
    // as a difference between the two.
    end_playback_on_mute();

    const std::string text = changes();
    if (!text.empty()) {
        const auto tag = next_tag();
        if (!tag) return Error::currently_not_possible;
        const auto command = ParameterBuilder("clientupdate").insertPlainString(text);
        // If sending fails, nothing is noted as pending and the two flags stay set, so the next
        // call builds the same change again.
        if (auto error = m_sender.sendCommandPacket(command, return_code, tag)) return error;
        m_pendingSelfUpdates.emplace(*tag, text);
    }
    m_sendNicknameOnUpdate = m_sendChannelCommanderOnUpdate = false;
    return text.empty() ? Error::ok_0x0003 : m_pSelfSentVariables.parsString(text, vf_all);
}

void Own_Client::end_playback_on_mute() const {
    const bool newly_muted = std::ranges::any_of(output_mutes, [&](ClientProperty mute) {
        return m_pSelfVariables.getVariableAsBool(mute) && !m_pSelfSentVariables.getVariableAsBool(mute);
    });
    if (newly_muted) m_state.end_all_transmissions();
}

std::string Own_Client::changes() {
    copy_property(m_pSelfVariables, m_pSelfSentVariables, CLIENT_NICKNAME);
    copy_property(m_pSelfVariables, m_pSelfSentVariables, CLIENT_IS_CHANNEL_COMMANDER);
    // The copies above hide both properties from the difference. An empty name or -1, which is
    // neither 0 nor 1, makes a property the host has set differ again, so it is sent even if its
    // value is the old one.
    if (m_sendNicknameOnUpdate) m_pSelfSentVariables.setVariableAsString(CLIENT_NICKNAME, "");
    if (m_sendChannelCommanderOnUpdate) m_pSelfSentVariables.setVariableAsInt(CLIENT_IS_CHANNEL_COMMANDER, -1);
    return Variables::buildDiffString(m_pSelfSentVariables, m_pSelfVariables, updatable);
}

std::optional<std::uint16_t> Own_Client::next_tag() {
    const std::uint16_t last = m_selfUpdateTag;
    // The counter wraps from 65535 to 0. With 5 as the last tag it tries 6 to 65535, then 0 to 4,
    // and gives up on reaching 5 again.
    while (++m_selfUpdateTag != last) {
        if (!is_file_question_tag(m_selfUpdateTag) && !m_pendingSelfUpdates.contains(m_selfUpdateTag))
            return m_selfUpdateTag;
    }
    return std::nullopt;
}

Error Own_Client::settle_update(std::uint16_t tag, bool accepted) {
    // Taking the entry out means that a second reply with the same tag finds nothing.
    const auto update = m_pendingSelfUpdates.extract(tag);
    if (!update) return Error::invalid_parameter;
    const ParameterParser parameters(update.mapped());
    if (accepted) return m_pSelfConfirmedVariables.parsString(parameters, vf_all);

    // The host's record is left alone. If a mute went from 0 to 1 and is refused, the sent value
    // returns to 0 while the host's stays 1, so the next update tries it again.
    for (std::size_t position = 0; position < parameters.getParamCount(); ++position) {
        const auto index = registeredClientVariables().getVariableIndex(parameters.getParamIdentRef(position));
        copy_property(m_pSelfConfirmedVariables, m_pSelfSentVariables, index);
    }
    return Error::ok;
}

Error Own_Client::updateSelfClientRecordingStatus(bool recording) {
    const auto lock = m_state.lock();
    if (!m_state.is_logged_in()) return Error::ok;
    return m_sender.sendCommandPacket(ParameterBuilder("clientupdate").add("client_is_recording", recording));
}

bool Own_Client::has_hardware(ClientProperty property) const {
    const auto lock = m_state.lock();
    return m_pSelfVariables.getVariableAsBool(property);
}

void Own_Client::announce_hardware(ClientProperty property, bool present) {
    const auto lock = m_state.lock();
    m_pSelfVariables.setVariableAsBool(property, present);
    // Takes the handler lock a second time on this thread, so that lock must be re-entrant. Before
    // login nothing is sent, but the value stays in the host's record.
    updateSelfClient();
}

std::string Own_Client::take_login_parameters() {
    m_pSelfSentVariables = m_pSelfConfirmedVariables = m_pSelfVariables;
    m_sendNicknameOnUpdate = m_sendChannelCommanderOnUpdate = false;
    return m_pSelfVariables.buildString(vf_init, true);
}

void Own_Client::adopt(ClientProperty property, const std::string& value) {
    // Left out of the sent record, the value would go back to the server as a change; left out of
    // the confirmed one, a refusal would restore an older value.
    for (Variables* record : {&m_pSelfVariables, &m_pSelfSentVariables, &m_pSelfConfirmedVariables}) {
        record->setVariableAsString(property, value);
    }
}

void Own_Client::connection_ended() {
    m_pSelfVariables = reset_client_self_variables(m_pSelfVariables);
    // Tags start over with the next connection, so an entry left here could be matched by a reply
    // to a different update.
    m_pendingSelfUpdates.clear();
    m_selfUpdateTag = 0;
}

} // namespace com::zentravox::client
