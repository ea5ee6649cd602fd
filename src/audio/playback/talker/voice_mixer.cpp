#include "audio/playback/talker/voice_mixer.hpp"

namespace com::zentravox::audio::playback {

Voice_Mixer::Voice_Mixer() {
    m_voice_mixer.addSoundChannel(m_sender_mixer);
    m_voice_mixer.addSoundChannel(m_priority_mixer);
}

void Voice_Mixer::add_sender(Senders sender, bool priority_speaker) {
    GenericComplexSoundChannelContent& channel = sender.front().channel();
    add_to_voice_mixer(channel, priority_speaker);
    channel.setActive(true);
    m_senders.splice(m_senders.end(), sender);
}

void Voice_Mixer::for_each_channel_of(std::uint16_t client_id, auto change) {
    for (Sender_Data& sender : m_senders) {
        if (client_of(sender.key()) == client_id) change(sender.channel());
    }
}

void Voice_Mixer::set_client_priority_speaker(std::uint16_t client_id, bool on) {
    for_each_channel_of(client_id, [&](GenericSoundChannel& channel) {
        if ((channel.parent() == &m_priority_mixer) == on) return;
        remove_from_voice_mixer(channel);
        add_to_voice_mixer(channel, on);
    });
}

void Voice_Mixer::set_client_volume_modifier(std::uint16_t client_id, float factor) {
    for_each_channel_of(client_id, [&](GenericSoundChannel& channel) { channel.setVolume(factor, false); });
}

void Voice_Mixer::update_3D_attributes(std::uint16_t client_id, const ZVX_VECTOR& position) {
    for_each_channel_of(client_id, [&](GenericSoundChannel& channel) { channel.set3DPosition(position); });
}

void Voice_Mixer::set_priority_speaker_dimm_factor(float factor) {
    m_priority_speaker_dimm_factor = factor;
    update_dimming();
}

void Voice_Mixer::add_to_voice_mixer(GenericSoundChannel& channel, bool priority_speaker) {
    if (priority_speaker) return add_priority_speaker(channel);
    m_sender_mixer.addSoundChannel(channel);
}

void Voice_Mixer::remove_from_voice_mixer(GenericSoundChannel& channel) {
    if (channel.parent() == &m_priority_mixer) return remove_priority_speaker(channel);
    m_sender_mixer.removeSoundChannel(channel);
}

void Voice_Mixer::add_priority_speaker(GenericSoundChannel& channel) {
    m_priority_mixer.addSoundChannel(channel);
    update_dimming();
}

void Voice_Mixer::remove_priority_speaker(GenericSoundChannel& channel) {
    m_priority_mixer.removeSoundChannel(channel);
    update_dimming();
}

void Voice_Mixer::update_dimming() {
    m_sender_mixer.setVolume(m_priority_mixer.hasChildren() ? m_priority_speaker_dimm_factor : 1, false);
}

} // namespace com::zentravox::audio::playback
