/*
 * Decides which incoming voice is heard, passes it to the decoders and tells the host who starts
 * and stops talking. A packet is first screened under the handler's lock, which gives the talker's
 * figures, empties the packet or drops it. It then goes to the decoders under the playback mutex.
 * Streams are counted for each client, voice and whisper apart, so the host gets one event when
 * the first starts and one when the last ends. The mute set and whisper list that screening
 * consults are changed by the methods further down.
 */
#include "client/connection/voice_receiver.hpp"

#include "client/connection/talk_rights.hpp"

namespace com::zentravox::client {
namespace {

constexpr std::uint64_t ignored_whisper_interval_ms = 1000;
constexpr std::uint32_t decodable_codec_version = 1;
constexpr std::uint64_t last_build_without_codec_versions = 13964;

} // namespace

void Voice_Receiver::receive(IncomingVoicePacket& packet) {
    const auto info = screen(packet);
    if (!info) return;

    // The screening has released the handler's lock by now, and clientStartedTalking takes it
    // again inside this mutex, so the order here is mutex first, then lock. The manager is read
    // anew because it may have gone in between.
    const std::lock_guard registration(m_state.m_playbackMutex);
    DecodeManager* const decoders = m_state.m_pDecodeManager;
    const std::uint64_t id = m_state.m_serverConnectionHandlerID;
    if (!decoders || !decoders->add_sound_data(id, packet, *info)) return;

    const ClientID client = packet.getVoiceDataFromClientID();
    const bool whisper = packet.is_whisper();
    clientStartedTalking(client, whisper);
    // If this thread was held up, the playback may have reported the end of the stream before its start.
    if (!decoders->getDecodeBase(id, talker_key(client, whisper))) clientStoppedTalking(client, whisper);
}

/// Empties a packet that is not to be heard. Nothing for one that is not even to be passed on.
std::optional<Voice_Receiver::Talker_Info> Voice_Receiver::screen(IncomingVoicePacket& packet) {
    const auto lock = m_state.lock();
    const ClientID client = packet.getVoiceDataFromClientID();
    // Without decoders there is nowhere to pass the packet, and our own voice is not played back.
    if (!m_state.m_pDecodeManager || client == m_state.m_clientID) return std::nullopt;

    const bool listening = m_state.m_pChanClients && !m_state.audio_face.isPlaybackShuttingDown();
    Client* const talker = listening ? m_state.client(client) : nullptr;
    const std::uint8_t latency = packet.getLatencyDeviation();
    const bool tells_latency = latency != no_latency_deviation;
    // Noted before the packet is judged, so the figure stays current even for a talker who is not
    // heard.
    if (talker && tells_latency) talker->setLastLatencyDeviation(latency);

    if (!listening || !is_heard(packet, talker)) {
        // The emptied packet is still passed on, so that a stream already playing can come to its
        // end.
        packet.forceToEndOfTransmission();
        return Talker_Info{};
    }
    // Only a whisper gets this far without a known talker, since admits_voice_from refuses a null
    // one. It is played with default figures.
    if (!talker) return Talker_Info{};
    // The deviation told by the packet is preferred, converted from steps to milliseconds; without
    // it the figure kept for that client is used. Our own is kept under client 0.
    return Talker_Info{
        .valid = true,
        .volume_db = talker->getVariableAsDouble(CLIENT_VOLUME_MODIFICATOR),
        .own_deviation_ms = m_figures.ping_deviation(0),
        .talker_deviation_ms =
            tells_latency ? latency / latency_steps_per_millisecond : m_figures.ping_deviation(client),
    };
}

bool Voice_Receiver::is_heard(const IncomingVoicePacket& packet, const Client* talker) {
    const ClientID client = packet.getVoiceDataFromClientID();
    // Evaluated before the other tests, so a refused whisper is reported to the host even while
    // the output is muted. Whispers skip the tests for channel and talk power.
    const bool admitted = packet.is_whisper() ? admits_whisper_from(client) : admits_voice_from(talker);
    const Variables& own = m_own.record();
    const bool deaf = own.getVariableAsBool(CLIENT_OUTPUT_MUTED) || own.getVariableAsBool(CLIENT_OUTPUTONLY_MUTED);
    return admitted && !deaf && !is_muted(client) && !(talker && is_silent(*talker)) && is_decodable(packet);
}

/// Tells the host of a refusal, though not of every one.
bool Voice_Receiver::admits_whisper_from(ClientID client) {
    if (m_accept_all_whispers || m_allowed_whisperers.contains(client)) return true;
    const std::uint64_t now = m_state.now();
    // The time is stored only for a client not seen before, and moves on only when an event is
    // posted. Refusals at 5000, 5400 and 6000 ms give events at 5000 and 6000.
    const auto [last, is_first] = m_ignored_whisper_times.try_emplace(client, now);
    if (is_first || now - last->second >= ignored_whisper_interval_ms) {
        last->second = now;
        m_state.events.post(&ClientUIFunctions::onIgnoredWhisperEvent, client);
    }
    return false;
}

bool Voice_Receiver::admits_voice_from(const Client* talker) const {
    return talker && talker->getClientChannelID() == m_state.m_channelID &&
           has_talk_power(*talker, *talker->getClientChannel());
}

bool Voice_Receiver::is_decodable(const IncomingVoicePacket& packet) const {
    // One of three is enough: the codec has no versions, the version is 1, or the server's build
    // is too old to tell it. Build 13964 passes with any version, 13965 only with version 1.
    return !hasVoiceCodecVersion(packet.getCodec()) || packet.getCodecVersion() == decodable_codec_version ||
           m_state.m_serverBuildNumber <= last_build_without_codec_versions;
}

void Voice_Receiver::clientStartedTalking(ClientID client, bool whisper) {
    if (client == 0) return;
    const auto lock = m_state.lock();
    // Only the step from 0 to 1 is reported. A second stream of the same kind raises the count to
    // 2 and stays quiet.
    if (++m_talkingClients[client].streams(whisper) > 1) return;
    m_state.events.post(&ClientUIFunctions::onTalkStatusChangeEvent, TALK_STATUS_TALKING, whisper, client);
}

void Voice_Receiver::clientStoppedTalking(ClientID client, bool whisper) {
    if (client == 0) return;
    const auto lock = m_state.lock();
    const auto talker = m_talkingClients.find(client);
    if (talker == m_talkingClients.end()) {
        return m_state.log.debug("Client that stopped talking not found in talker collection.");
    }
    Talk_Record& record = talker->second;
    if (record.streams(whisper) == 0) return m_state.log.debug("Client already stopped talking.");
    if (--record.streams(whisper) > 0) return;
    // The record goes only when the other kind has ended too. If a client talks and whispers and
    // the voice ends, the whisper's count must survive. After the erasure the reference is dead,
    // so the event uses the parameters.
    if (record.streams(!whisper) == 0) m_talkingClients.erase(talker);
    m_state.events.post(&ClientUIFunctions::onTalkStatusChangeEvent, TALK_STATUS_SILENT, whisper, client);
}

Error Voice_Receiver::set_clients_mute(bool mute, std::span<const ClientID> clients, const char* return_code) {
    const auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    ParameterBuilder command(mute ? "clientmute" : "clientunmute");
    for (const ClientID client : clients) {
        // Skips ourselves and clients already in the wanted state. As the set changes within the
        // loop, a client listed twice is sent once.
        if (client == m_state.m_clientID || is_muted(client) == mute) continue;
        command.add("clid", client).nextParameterSet();
        if (mute) {
            m_mutedClients.insert(client);
            m_state.end_transmission(client, true);
        } else {
            m_mutedClients.erase(client);
        }
        m_state.events.post(&ClientUIFunctions::onUpdateClientEvent, client, ClientID{0}, no_text, no_text);
    }
    // The local state has already changed and is not rolled back if sending fails. With every
    // client skipped, there is nothing to send.
    return command.isOnlyCommandTag() ? Error::ok : m_sender.sendCommandPacket(command, return_code);
}

Error Voice_Receiver::processMutedClientDisconnected(const ParameterParser& command) {
    ClientID client = 0;
    if (auto error = command.get("clid", client)) return error;
    const auto lock = m_state.lock();
    // If the id stayed in the set, a later client given the same one would start out muted.
    m_mutedClients.erase(client);
    return Error::ok;
}

Error Voice_Receiver::allowWhispersFrom(ClientID client) {
    const auto lock = m_state.lock();
    // Client 0 stands for everyone. It sets a flag beside the list, so the listed clients are
    // still there when the flag is taken back.
    if (client == 0) {
        m_accept_all_whispers = true;
    } else {
        m_allowed_whisperers.insert(client);
    }
    return Error::ok;
}

Error Voice_Receiver::removeFromAllowedWhispersFrom(ClientID client) {
    const auto lock = m_state.lock();
    // Removing a client who is not listed is an error. While everyone is accepted, a removed
    // client is still heard.
    if (client != 0) return m_allowed_whisperers.erase(client) != 0 ? Error::ok : Error::invalid_client_id;
    m_accept_all_whispers = false;
    return Error::ok;
}

void Voice_Receiver::setWhisperReceiveWhitelist(std::span<const ClientID> clients) {
    const auto lock = m_state.lock();
    // Replaces the whole list and drops duplicates, but leaves the flag that accepts everyone as
    // it is.
    m_allowed_whisperers = std::set(clients.begin(), clients.end());
}

std::vector<ClientID> Voice_Receiver::getWhisperReceiveWhitelist() const {
    const auto lock = m_state.lock();
    return {m_allowed_whisperers.begin(), m_allowed_whisperers.end()};
}

bool Voice_Receiver::isWhisperReceiveWhitelisted(ClientID client) const {
    const auto lock = m_state.lock();
    // Looks at the list alone, so it can say no while whispers from everyone are accepted.
    return m_allowed_whisperers.contains(client);
}

// Takes no lock itself, so the caller has to hold the handler's lock, under which the sets are
// used elsewhere. Client ids belong to one connection, so no mute or whisper permission may carry
// over to the next.
void Voice_Receiver::connection_ended() {
    m_state.end_all_transmissions();
    m_mutedClients.clear();
    m_allowed_whisperers.clear();
    m_accept_all_whispers = false;
}

} // namespace com::zentravox::client
