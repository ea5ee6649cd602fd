/*
 * Turns captured sound into outgoing voice packets, a local loopback, or both, and reports changes
 * of the talk status. The capture side asks should_generate_voice_data() what to do with a buffer,
 * hands encoded frames to sendSoundPacket(), and calls talkStatusChanged() when talking begins or
 * ends. Whisper targets are written to pending settings first and copied to the current ones only
 * between transmissions or after a packet has gone out. The public methods take the handler lock
 * and the private helpers rely on it being held. The decoders and the playback are called after it
 * has been released.
 */
#include "client/connection/voice_sender.hpp"

#include <algorithm>
#include <utility>

#include "audio/capture/input_deactivation_delay.hpp"
#include "audio/device/audio.hpp"
#include "client/connection/talk_rights.hpp"
#include "common/packet/outgoing_voice.hpp"

namespace com::zentravox::client {
namespace {

constexpr std::uint32_t codec_version = 1;

/// Listeners size their buffers when a talker begins, so only the first packets need to say how.
constexpr unsigned latency_samples_per_spurt = 5;

// Together with loops_back() this splits the test modes: LOCAL_TEST_LOOPBACK_AND_SEND passes both,
// LOCAL_TEST_TALK_STATUS_ONLY passes neither, and LOCAL_TEST_OFF only sends.
bool sends(LocalTestMode mode) {
    return mode != LOCAL_TEST_LOOPBACK_ONLY && mode != LOCAL_TEST_TALK_STATUS_ONLY;
}

bool loops_back(LocalTestMode mode) {
    return mode == LOCAL_TEST_LOOPBACK_ONLY || mode == LOCAL_TEST_LOOPBACK_AND_SEND;
}

} // namespace

// The limit holds for each list by itself, so 64 channels with 64 clients pass and 65 of either
// are refused before anything is changed. The lists are only stored as pending;
// take_over_talk_settings() puts them to use. With clear set, the target goes back to the own
// channel whatever the lists hold.
Error Voice_Sender::setWhisperList(std::span<const ChannelID> channels, std::span<const ClientID> clients, bool clear) {
    if (std::max(channels.size(), clients.size()) > max_whisper_targets) return Error::invalid_parameter_size;
    const auto lock = m_state.lock();
    m_pending_talk_settings.channels.assign(channels.begin(), channels.end());
    m_pending_talk_settings.clients.assign(clients.begin(), clients.end());
    m_pending_talk_settings.m_talkTarget = clear ? OWN_CHANNEL : WHISPER_LIST;
    m_talk_settings_changed = true;
    return Error::ok;
}

Error Voice_Sender::setGroupWhisperTarget(const Whisper_Group& group) {
    const auto lock = m_state.lock();
    m_pending_talk_settings.group = group;
    m_pending_talk_settings.m_talkTarget = WHISPER_GROUP;
    m_talk_settings_changed = true;
    return Error::ok;
}

void Voice_Sender::setLocalTestMode(LocalTestMode mode) {
    const auto lock = m_state.lock();
    m_local_test_mode = mode;
}

bool Voice_Sender::getLocalTestMode() const {
    const auto lock = m_state.lock();
    return m_local_test_mode == LOCAL_TEST_LOOPBACK_ONLY;
}

// The settings are taken over while the decision is initialised, ahead of the early returns, so a
// new target is picked up even when no voice may be generated.
audio::Voice_Generation_State Voice_Sender::should_generate_voice_data(bool talking) {
    const auto lock = m_state.lock();
    audio::Voice_Generation_State decision{.talk_settings_changed = take_over_talk_settings(talking),
                                           .local_test_mode = m_local_test_mode};
    const bool testing = m_local_test_mode != LOCAL_TEST_OFF;
    if (!testing && m_state.m_connectStatus != STATUS_CONNECTION_ESTABLISHED) return decision;

    const Variables& own = m_own.record();
    // The delay is consulted before the microphone check, so it also sees buffers that the check
    // then rejects.
    const bool deactivated = m_state.services.audio.input_deactivation_delay().on_process_buffer(
        own.getVariableAsBool(CLIENT_INPUT_DEACTIVATED));
    if (deactivated || !is_at_microphone(own)) return decision;

    // Muted talk is reported by itself and rules out sending. A local test skips the talk power
    // check, as it skips the connection check above.
    decision.muted_talk = own.getVariableAsBool(CLIENT_INPUT_MUTED);
    decision.send_voice = !decision.muted_talk && (testing || may_talk_in_own_channel());
    return decision;
}

// Consumes the change flag, so one change is reported once. While talking, the switch is left to
// sendSoundPacketWorker(), whose next packet still goes to the old target; otherwise the pending
// settings are copied at once.
bool Voice_Sender::take_over_talk_settings(bool talking) {
    if (!std::exchange(m_talk_settings_changed, false)) return false;
    m_switch_after_packet = talking;
    if (!talking) m_CurrentTalkSettings = m_pending_talk_settings;
    return true;
}

bool Voice_Sender::may_talk_in_own_channel() const {
    const Channel* channel = m_state.channel(m_state.m_channelID);
    return channel && has_talk_power(m_own.record(), *channel);
}

Error Voice_Sender::sendSoundPacket(Byte_View frame, CodecType codec) {
    auto lock = m_state.lock();
    if (!m_state.is_logged_in() && m_local_test_mode == LOCAL_TEST_OFF) return Error::not_connected;
    // In a mode that does not send, the worker gets an empty frame. If the mode was changed in the
    // middle of a transmission, that ends it for the listeners.
    sendSoundPacketWorker(sends(m_local_test_mode) ? frame : Byte_View(), codec);
    if (!frame.empty() && loops_back(m_local_test_mode)) loop_back(std::move(lock), frame, codec);
    return Error::ok;
}

// An empty frame goes out only directly after one with voice, as the end of the transmission. For
// the frames voice, voice, empty, empty, three packets are sent and the fourth frame sends
// nothing.
void Voice_Sender::sendSoundPacketWorker(Byte_View frame, CodecType codec) {
    const bool was_sending = std::exchange(m_sending, !frame.empty());
    if ((m_sending || was_sending) && m_state.is_logged_in()) {
        send_to_target({.data = frame,
                        .voice_packet_id = m_voice_packet_id,
                        .codec = static_cast<std::uint8_t>(codec),
                        .codec_version = codec_version,
                        .unencrypted = m_state.m_channelCodecIsUnencrypted,
                        .latency_deviation = next_latency_byte()});
    }
    // Counts frames rather than packets, so the ID also moves on when nothing was sent. It wraps
    // from 65535 to 0.
    ++m_voice_packet_id;
    if (std::exchange(m_switch_after_packet, false)) m_CurrentTalkSettings = m_pending_talk_settings;
}

void Voice_Sender::send_to_target(const Voice_Content& voice) {
    const auto& [target, channels, clients, group] = m_CurrentTalkSettings;
    const ClientID own = m_state.m_clientID;
    PacketHandler& engine = m_state.m_pPacketHandler;
    switch (target) {
        case OWN_CHANNEL: return engine.addOutPacket(OutgoingVoicePacket(voice, own));
        case WHISPER_LIST:
            // An empty whisper list reaches nobody; the voice does not fall back to the own
            // channel.
            if (channels.empty() && clients.empty()) return;
            return engine.addOutPacket(OutgoingVoiceWhisperPacket(voice, own, channels, clients));
        case WHISPER_GROUP: return engine.addOutPacket(OutgoingVoiceWhisperPacket(voice, own, group));
    }
}

// Gives a measured deviation for at most the first five packets of a spurt. An attempt counts even
// if no figure is to be had.
std::uint8_t Voice_Sender::next_latency_byte() {
    if (m_latency_samples >= latency_samples_per_spurt) return no_latency_deviation;
    ++m_latency_samples;
    const auto link = m_state.m_pPacketHandler.connection();
    float deviation = 0;
    if (!link || link->getPingDeviation(deviation) || deviation < 0) return no_latency_deviation;
    // The cap stays one below no_latency_deviation, so a large measured value cannot be taken for
    // the mark that says there is none. The cast drops fractions.
    return static_cast<std::uint8_t>(std::min(deviation * latency_steps_per_millisecond, no_latency_deviation - 1.0));
}

// Takes over the caller's lock, collects what needs it, and releases it before the decoders are
// called. Loopback packets have their own ID sequence, separate from the sent ones.
void Voice_Sender::loop_back(Handler_Lock lock, Byte_View frame, CodecType codec) {
    DecodeManager* const decoders = m_state.m_pDecodeManager;
    if (!decoders) return;
    const FakeIncomingVoicePacket packet(frame, m_loopback_packet_id++, static_cast<std::uint8_t>(codec));
    const double deviation = m_figures.ping_deviation(0);
    lock.unlock();
    decoders->add_sound_data(m_state.m_serverConnectionHandlerID, packet,
                             {.valid = true, .talker_deviation_ms = deviation});
}

void Voice_Sender::talkStatusChanged(TalkStatus status) {
    const bool talking = status == TALK_STATUS_TALKING;
    {
        const auto lock = m_state.lock();
        m_own.record().setVariableAsBool(CLIENT_FLAG_TALKING, talking);
        if (Client* own = m_state.client(m_state.m_clientID)) own->setTalkingStatus(talking);
        // Only silence starts a new spurt for the latency samples; another status that is not
        // talking leaves the count as it is.
        if (status == TALK_STATUS_SILENT) m_latency_samples = 0;
        m_state.events.post(&ClientUIFunctions::onTalkStatusChangeEvent, status,
                            m_CurrentTalkSettings.m_talkTarget != OWN_CHANNEL, m_state.m_clientID);
    }
    if (auto* playback = m_state.playback()) {
        playback->toggle_echo_reduction_ducking(m_state.m_serverConnectionHandlerID, talking);
    }
}

} // namespace com::zentravox::client
