/*
 * Builds and runs the mix of one device. Each connection gets a leaf whose callback fetches its
 * sound from the engine, and a comfort-noise stage works on the sum. Adding and removing leaves
 * goes through change(), which queues the work between begin_render() and end_render(), so the
 * tree keeps its shape while render() walks it without the owner's lock.
 */
#include "audio/playback/manager/device_mixer.hpp"

#include <memory>
#include <utility>

#include "audio/playback/mix/comfort_noise.hpp"

namespace com::zentravox::audio {

Device_Mixer_Info::Device_Mixer_Info(Playback_Base& engine) : m_engine(engine) {
    m_mixer.set_post_dsp(std::make_unique<playback::Cng>());
}

void Device_Mixer_Info::add_sound_channel(Playback_Base::Connection_ID id) {
    change([this, id] {
        const auto fill = [this, id](Sound_Block& out, const Render_Pass&) { fill_device_sound_buffer(id, out); };
        // The mixer is given a reference to the map's element. Elements of a std::map stay in
        // place when others come and go, and removal takes the leaf out of the mixer before
        // erasing it.
        GenericComplexSoundChannelContent& content = m_contents.try_emplace(id, fill).first->second;
        m_mixer.addSoundChannel(content);
        content.setActive(true);
    });
}

void Device_Mixer_Info::remove_sound_channel(Playback_Base::Connection_ID id) {
    change([this, id] {
        m_mixer.removeSoundChannel(m_contents.at(id));
        m_contents.erase(id);
    });
}

void Device_Mixer_Info::change(std::function<void()> operation) {
    if (m_busy) {
        m_deferred.push_back(std::move(operation));
    } else {
        operation();
    }
}

void Device_Mixer_Info::set_post_dsp_config_value(std::string_view key, std::string_view value) {
    m_mixer.set_post_dsp_config_value(key, value);
}

void Device_Mixer_Info::render(Sound_Block& out) {
    constexpr bool clear_unfilled = true;
    m_mixer.renderTo(out, {}, clear_unfilled);
}

void Device_Mixer_Info::end_render() {
    m_busy = false;
    // Runs in order of arrival, so a connection added and then removed during one render ends up
    // removed.
    for (const auto& operation : m_deferred) operation();
    m_deferred.clear();
}

void Device_Mixer_Info::fill_device_sound_buffer(Playback_Base::Connection_ID id, Sound_Block& out) {
    if (m_engine.fill_sound_buffer(id, out.samples.data(), out.frames(), out.layout, out.fill_mask)) out.fill_mask = 0;
}

} // namespace com::zentravox::audio
