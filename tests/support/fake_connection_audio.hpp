#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/common/connection_audio.hpp"

namespace com::zentravox::test {

/// An established connection that lets all voice through and ignores what it is told.
/// Tests derive from it and override what they watch.
class Fake_Connection_Audio : public audio::I_Connection_Audio {
public:
    explicit Fake_Connection_Audio(std::uint64_t id = 1) : m_id(id) {}

    std::uint64_t getSCBodyID() const override { return m_id; }
    audio::Voice_Generation_State should_generate_voice_data(bool) override { return {.send_voice = true}; }
    void onCaptureDeviceClosed() override {}
    Error setClientSelfVariableAsInt(std::size_t, int) override { return Error::ok; }
    Error tempDisablePlaybackDevice() override { return Error::ok; }
    Error tempEnablePlaybackDevice() override { return Error::ok; }
    Error updateSelfClient(const char*) override { return Error::ok; }
    Error internalSetActive() override { return Error::ok; }
    Error sendSoundPacket(Byte_View, CodecType) override { return Error::ok; }
    void talkStatusChanged(TalkStatus) override {}
    audio::Infos3D getInfos3D(std::uint16_t) const override { return {}; }
    void clientStoppedTalking(std::uint16_t, bool) override {}
    ConnectStatus getConnectStatus() const override { return STATUS_CONNECTION_ESTABLISHED; }
    void playbackShutdownComplete() override {}
    bool isPlaybackShuttingDown() const override { return false; }
    std::weak_ptr<I_Connection_Audio> weak_reference() override { return m_self; }

private:
    std::uint64_t m_id;
    /// Owns nothing, so that a fake can live on the stack.
    std::shared_ptr<I_Connection_Audio> m_self{this, [](I_Connection_Audio*) {}};
};

} // namespace com::zentravox::test
