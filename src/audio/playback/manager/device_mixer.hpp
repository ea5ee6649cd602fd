#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "audio/common/playback_base.hpp"
#include "audio/playback/mix/sound_channel_mixer.hpp"

namespace com::zentravox::audio {

/// The root of one device's mix tree: a leaf for each connection that plays on it, and comfort noise behind their sum.
///
/// Its owner guards all of it but render(). Changes that arrive during a render wait for its end.
class Device_Mixer_Info {
public:
    explicit Device_Mixer_Info(Playback_Base& engine);

    void add_sound_channel(Playback_Base::Connection_ID id);
    void remove_sound_channel(Playback_Base::Connection_ID id);
    void set_post_dsp_config_value(std::string_view key, std::string_view value);

    bool busy() const { return m_busy; }
    bool unused() const { return !m_busy && m_contents.empty(); }

    void begin_render() { m_busy = true; }
    void render(Sound_Block& out);
    void end_render();

private:
    void change(std::function<void()> operation);
    void fill_device_sound_buffer(Playback_Base::Connection_ID id, Sound_Block& out);

    Playback_Base& m_engine;
    GenericSoundChannelMixer m_mixer{GenericSoundChannelMixer::Activity::always_active};
    /// The mixer's own, so that a connection can join the next device while it is still being rendered here.
    std::map<Playback_Base::Connection_ID, GenericComplexSoundChannelContent> m_contents;
    bool m_busy = false;
    std::vector<std::function<void()>> m_deferred;
};

} // namespace com::zentravox::audio
