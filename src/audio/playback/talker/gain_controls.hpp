#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "audio/common/talker_key.hpp"
#include "audio/playback/talker/agc.hpp"

namespace com::zentravox::audio::playback {

enum class Gain_Mode { off, standard, experimental };

/// What the gain controls have learnt about one voice. Each control is built when it is first needed.
class Talker_Gain {
public:
    /// Builds the control of that mode now, so that the thread that plays need not.
    explicit Talker_Gain(Gain_Mode mode) { control_for(mode); }

    /// Levels a period of mono voice in place. An invented period is one that the decoder made up for lost voice.
    void process(std::span<std::int16_t> period, int sample_rate, Gain_Mode mode, bool invented = false);

private:
    I_Playback_Client_Dsp* control_for(Gain_Mode mode);

    std::optional<Agc> m_agc;
    std::optional<Apm_Agc> m_apm;
};

/// Keeps a connection's gains between talk bursts, so that a client who talks again goes on with the gain it had.
///
/// It has a lock of its own, and never makes a render pass wait. A talker keeps its gain alive while it plays.
class Gain_Controls {
public:
    /// A gain is large, and the server decides how many voices there are. Beyond this the silent ones are forgotten.
    static constexpr std::size_t max_remembered_voices = 256;

    std::shared_ptr<Talker_Gain> gain_of(Talker_Key key, Gain_Mode mode);

    /// Forgets the client's voice and its whisper.
    void forget_client(std::uint16_t client_id);

    /// Forgets everybody but the own voice, which a local test plays without a server.
    void forget_remote_clients();

private:
    std::mutex m_mutex;
    std::map<Talker_Key, std::shared_ptr<Talker_Gain>> m_gains;
};

} // namespace com::zentravox::audio::playback
