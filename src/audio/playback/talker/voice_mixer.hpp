#pragma once

#include <cstdint>
#include <list>

#include "audio/playback/mix/sound_channel_mixer.hpp"
#include "audio/playback/talker/sender_data.hpp"

namespace com::zentravox::audio::playback {

/// The talkers of one connection and their part of the mix tree. While a priority speaker is among them, the others
/// are dimmed. The connection's render lock guards it.
class Voice_Mixer {
public:
    /// Talkers travel between lists by splicing, which neither moves them nor allocates.
    using Senders = std::list<Sender_Data>;

    Voice_Mixer();

    GenericSoundChannel& channel() { return m_voice_mixer; }
    bool empty() const { return m_senders.empty(); }

    /// Takes over a list of one talker.
    void add_sender(Senders sender, bool priority_speaker);

    /// Takes the talkers that the predicate picks out of the mix.
    template <class Predicate>
    Senders remove_if(Predicate picks) {
        Senders removed;
        for (auto next = m_senders.begin(); next != m_senders.end();) {
            const auto sender = next++;
            if (!picks(*sender)) continue;
            remove_from_voice_mixer(sender->channel());
            removed.splice(removed.end(), m_senders, sender);
        }
        return removed;
    }

    // These act on the client's voice and on its whisper.
    void set_client_priority_speaker(std::uint16_t client_id, bool on);
    void set_client_volume_modifier(std::uint16_t client_id, float factor);
    void update_3D_attributes(std::uint16_t client_id, const ZVX_VECTOR& position);

    void set_priority_speaker_dimm_factor(float factor);

private:
    void for_each_channel_of(std::uint16_t client_id, auto change);
    void add_to_voice_mixer(GenericSoundChannel& channel, bool priority_speaker);
    void remove_from_voice_mixer(GenericSoundChannel& channel);
    void add_priority_speaker(GenericSoundChannel& channel);
    void remove_priority_speaker(GenericSoundChannel& channel);
    void update_dimming();

    Senders m_senders;
    GenericSoundChannelMixer m_sender_mixer;
    GenericSoundChannelMixer m_priority_mixer;
    GenericSoundChannelMixer m_voice_mixer;
    float m_priority_speaker_dimm_factor = 1;
};

} // namespace com::zentravox::audio::playback
