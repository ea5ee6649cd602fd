/*
 * Turns per-block voice verdicts into a talk status by means of two counters: one stretches talk
 * past the last voice, the other delays its start. `begin_block` fixes the status that the later
 * steps compare with, so it must come first. Status changes pass through one function, which
 * notifies the connection when the value really differs.
 */
#include "audio/capture/talk_state.hpp"

namespace com::zentravox::audio {

void Talk_State::begin_block(const Voice_Generation_State& state) {
    // Taken before `stop` may run, so `was_talking` still answers for the block's start after a
    // cut-off.
    m_entry_status = m_status;
    const bool unmuted = m_entry_status == TALK_STATUS_MUTED_TALKING && (state.send_voice || !state.muted_talk);
    const bool cut_off = was_talking() && (!state.send_voice || state.talk_settings_changed);
    if (unmuted || cut_off) stop();
}

bool Talk_State::hear(bool voice) {
    if (voice) {
        m_blocks_since_voice = 0;
        return true;
    }
    // While talking, voice resets the counter to 0, so 64 blocks without it, 640 ms, still count
    // as talk and the 65th does not.
    if (m_blocks_since_voice < hang_over_blocks) {
        ++m_blocks_since_voice;
        return true;
    }
    m_start_count = 0;
    return false;
}

Talk_State::Outcome Talk_State::settle(bool talk, unsigned start_delay, const Voice_Generation_State& state) {
    if (!talk) {
        trigger_talk_status_change(TALK_STATUS_SILENT);
        return Outcome::quiet;
    }
    if (was_talking()) return Outcome::talk;
    if (m_start_count < start_delay) {
        ++m_start_count;
        // No hang-over while waiting: the first block without voice ends the attempt.
        m_blocks_since_voice = hang_over_blocks;
        return Outcome::quiet;
    }
    if (state.send_voice) return Outcome::starting;
    if (state.muted_talk) trigger_talk_status_change(TALK_STATUS_MUTED_TALKING);
    return Outcome::talk;
}

void Talk_State::start_talking() {
    m_start_count = 0;
    trigger_talk_status_change(TALK_STATUS_TALKING);
}

void Talk_State::stop() {
    m_blocks_since_voice = hang_over_blocks;
    m_start_count = 0;
    trigger_talk_status_change(TALK_STATUS_SILENT);
}

void Talk_State::trigger_talk_status_change(TalkStatus status) {
    if (m_status.exchange(status) != status) m_connection.talkStatusChanged(status);
}

} // namespace com::zentravox::audio
