#pragma once

#include "platform/android/opensl/stream.hpp"

namespace com::zentravox::audio::opensl {

/// Plays on the voice stream of the default output.
class Player final : public Stream {
public:
    explicit Player(const Stream_Services& services) : Stream(services, "zvx.opensles.dummy.playbackdefault") {}
    ~Player() { discard(); }

    bool open() override;
    void close() override;
    int start(std::uint32_t context_id) override;
    int stop() override;

private:
    bool create_output_mix();
    bool create_player();
    bool choose_voice_stream();
    bool connect();
    void discard();

    SLresult set_state(SLuint32 state) { return (*m_play)->SetPlayState(m_play, state); }
    static void on_buffer_played(SLAndroidSimpleBufferQueueItf, void* self) noexcept;

    Object m_output_mix;
    SLPlayItf m_play = nullptr;
};

} // namespace com::zentravox::audio::opensl
