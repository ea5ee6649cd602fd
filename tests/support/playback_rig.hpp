#pragma once

#include <cstdint>
#include <utility>

#include "audio/format/speaker_channel_info.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "support/fake_connection_audio.hpp"
#include "support/manual_clock.hpp"
#include "support/voice_packets.hpp"

namespace com::zentravox::test {

/// A playback manager with one connection on one stereo device, whose periods the caller asks for.
class Playback_Rig {
public:
    static constexpr int period_frames = 960;

    explicit Playback_Rig(audio::I_Connection_Audio& connection, audio::Playback_Callbacks callbacks = {})
        : manager(std::move(callbacks), clock), id(connection.getSCBodyID()), m_connection(connection) {
        manager.register_device(engine, decoders, &connection, device, true);
        engine->set_config_value(id, "agc", "false");
    }

    ~Playback_Rig() { manager.unregister_device(&m_connection); }

    /// True if that started a talker.
    bool receive(const IncomingVoicePacket& packet) { return decoders->add_sound_data(id, packet, {.valid = true}); }

    /// The samples last until the next call.
    const Samples& render() {
        result = manager.fill_sound_buffer(device, m_layout, m_period.data(), period_frames, fill_mask);
        return m_period;
    }

    const audio::Device_Ident device{"mode", "speakers"};
    Manual_Clock clock;
    audio::Playback_Manager manager;
    audio::Playback_Base* engine = nullptr;
    DecodeManager* decoders = nullptr;
    const std::uint64_t id;

    // Of the last period.
    Error result;
    std::uint32_t fill_mask = 0;

private:
    audio::I_Connection_Audio& m_connection;
    const audio::SpeakerChannelInfo m_layout{audio::stereo_mask};
    Samples m_period = Samples(2 * period_frames);
};

} // namespace com::zentravox::test
