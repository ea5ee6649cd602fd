/*
 * Runs a talker's periods through the gain control its mode asks for, in blocks of 10 ms, and
 * keeps one Talker_Gain for each key under a mutex. gain_of hands out shared ownership, so a gain
 * erased from the map lives on with whoever still holds it.
 */
#include "audio/playback/talker/gain_controls.hpp"

#include "audio/dsp/block_format.hpp"
#include "audio/playback/mix/sound_block.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio::playback {

void Talker_Gain::process(std::span<std::int16_t> period, int sample_rate, Gain_Mode mode, bool invented) {
    I_Playback_Client_Dsp* const control = control_for(mode);
    if (!control) return;
    const std::size_t frames_10ms = block_frames(sample_rate);
    // A shorter rest would make first and subspan reach past the end.
    ZVX_ASSERT(period.size() % frames_10ms == 0, playback_log_channel);
    for (; !period.empty(); period = period.subspan(frames_10ms)) {
        if (invented) {
            control->process_invented(period.first(frames_10ms), 1, sample_rate);
        } else {
            control->process(period.first(frames_10ms), 1, sample_rate);
        }
    }
}

I_Playback_Client_Dsp* Talker_Gain::control_for(Gain_Mode mode) {
    switch (mode) {
        case Gain_Mode::off: return nullptr;
        // Built at first use and then kept, so a talker that returns to a mode finds its control
        // as it was left.
        case Gain_Mode::standard: return m_agc ? &*m_agc : &m_agc.emplace();
        case Gain_Mode::experimental: return m_apm ? &*m_apm : &m_apm.emplace();
    }
    return nullptr;
}

std::shared_ptr<Talker_Gain> Gain_Controls::gain_of(Talker_Key key, Gain_Mode mode) {
    const std::lock_guard lock(m_mutex);
    if (m_gains.size() >= max_remembered_voices && !m_gains.contains(key)) {
        // A count of 1 means that only the map holds the gain. Those in use stay, so the map may
        // grow past the limit.
        std::erase_if(m_gains, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    std::shared_ptr<Talker_Gain>& gain = m_gains[key];
    if (!gain) gain = std::make_shared<Talker_Gain>(mode);
    return gain;
}

void Gain_Controls::forget_client(std::uint16_t client_id) {
    const std::lock_guard lock(m_mutex);
    // A client can have two entries, one for each value of the flag.
    m_gains.erase(talker_key(client_id, false));
    m_gains.erase(talker_key(client_id, true));
}

void Gain_Controls::forget_remote_clients() {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_gains, [](const auto& entry) { return entry.first != own_voice_key; });
}

} // namespace com::zentravox::audio::playback
