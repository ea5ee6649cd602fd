#pragma once

#include <atomic>

#include <zentravox/types.h>

#include "audio/common/connection_audio.hpp"

namespace com::zentravox::audio {

/// Decides block by block whether the user talks, and tells the connection of every change.
///
/// Each block goes through `begin_block`, `hear` and `settle`, which all judge by the status at the block's start.
class Talk_State {
public:
    /// Talking goes on for this many blocks after the last one with voice.
    static constexpr unsigned hang_over_blocks = 64;

    enum class Outcome {
        quiet,    ///< No talk, or not for long enough yet.
        talk,     ///< Talk, whether or not it may be sent.
        starting, ///< Talk that opens a transmission; the caller sends what it held back and calls `start_talking`.
    };

    explicit Talk_State(I_Connection_Audio& connection) : m_connection(connection) {}

    /// For any thread.
    TalkStatus status() const { return m_status; }

    /// Falls silent when the connection's verdict no longer allows the status.
    void begin_block(const Voice_Generation_State& state);

    bool was_talking() const { return m_entry_status == TALK_STATUS_TALKING; }

    /// Whether the block counts as talk: it holds voice, or voice ended only just.
    bool hear(bool voice);

    /// @param start_delay  The blocks of talk that must have passed before the status leaves silence.
    Outcome settle(bool talk, unsigned start_delay, const Voice_Generation_State& state);

    void start_talking();

    /// The capture ends.
    void stop();

private:
    void trigger_talk_status_change(TalkStatus status);

    I_Connection_Audio& m_connection;
    std::atomic<TalkStatus> m_status = TALK_STATUS_SILENT;
    TalkStatus m_entry_status = TALK_STATUS_SILENT;
    unsigned m_blocks_since_voice = hang_over_blocks;
    unsigned m_start_count = 0;
};

} // namespace com::zentravox::audio
