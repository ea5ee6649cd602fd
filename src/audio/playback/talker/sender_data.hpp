#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "audio/common/connection_audio.hpp"
#include "audio/common/decode_manager.hpp"
#include "audio/common/playback_base.hpp"
#include "audio/playback/mix/sound_channel.hpp"
#include "audio/playback/mix/speaker_mapper.hpp"
#include "audio/playback/talker/gain_controls.hpp"
#include "audio/playback/talker/sample_buffer_data.hpp"

namespace com::zentravox::audio::playback {

/// What all talkers of a connection share. It outlives them.
struct Talker_Context {
    const std::uint64_t connection_id;
    DecodeManager& decoders;
    std::atomic<bool> m_agc_enabled = true;
    std::atomic<bool> m_agc_experimental_mode = false;
    std::atomic<MonoSoundDestination> mono_destination = MonoSoundDestination::front_left_and_right;

    Gain_Mode gain_mode() const {
        if (!m_agc_enabled) return Gain_Mode::off;
        return m_agc_experimental_mode ? Gain_Mode::experimental : Gain_Mode::standard;
    }
};

/// One talk burst of one talker, as a leaf of the mix tree. The connection's render lock guards it.
///
/// It waits for a short prebuffer, then pulls from the decoder. When the talker has run dry it has the decoder
/// removed and deactivates its channel.
class Sender_Data {
public:
    /// Lets the host change mono or stereo voice in place.
    using Edit_Hook = std::function<void(std::span<std::int16_t> samples, int channels)>;

    /// @param volume  A linear factor, in place of the sender's level in dB.
    Sender_Data(const Talker_Context& context, New_Sender sender, float volume, std::shared_ptr<Talker_Gain> gain);

    void set_mix_sound_data_func(Edit_Hook hook) { m_mix_sound_data_func = std::move(hook); }

    Talker_Key key() const { return m_talker_key; }
    GenericComplexSoundChannelContent& channel() { return m_channel; }

    /// True once the decoder has been removed.
    bool finished() const { return m_finished; }

    void trigger_stopped_talking(I_Connection_Audio& connection) const;

private:
    class Voice_Writer;

    void fill_buffer(Sound_Block& out, const Render_Pass& pass);
    bool fill_buffer_2(Voice_Writer& voice, int channels);
    void do_channel_conversion(const Voice_Writer& voice, Sound_Block& out);
    bool keep_prebuffering(int frames);
    bool pull_voice(Voice_Writer& voice, int channels);
    bool load_next_period(int channels);

    const Talker_Context& m_context;
    const Talker_Key m_talker_key;
    const std::shared_ptr<DecodeBase> m_decoder;
    const std::shared_ptr<Talker_Gain> m_gain;

    int m_prebuffer_samples; ///< 0 once playing has begun.
    int m_prebuffer_waited = 0;
    std::uint64_t m_voice_history = 0; ///< A bit for each period, the newest lowest: set if it carried voice.
    bool m_finished = false;

    Sample_Buffer_Data m_sample_buffer;
    std::vector<std::int16_t> m_voice;
    Edit_Hook m_mix_sound_data_func;
    Speaker_Mapper m_speakers;
    GenericComplexSoundChannelContent m_channel;
};

} // namespace com::zentravox::audio::playback
