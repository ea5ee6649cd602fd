#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <zentravox/types.h>

#include "base/bytes.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// A connection's verdict on one captured block.
struct Voice_Generation_State {
    bool send_voice = false;
    /// The whisper target changed, so a running transmission must end for the next to start with the new target.
    bool talk_settings_changed = false;
    /// Only the input mute keeps the client from talking.
    bool muted_talk = false;
    LocalTestMode local_test_mode = LOCAL_TEST_OFF;
};

/// A client's position for 3D playback.
using Infos3D = ZVX_VECTOR;

/// A server connection as the audio layer sees it.
///
/// The audio layer does not own its connections: one must unregister its devices before it is destroyed.
class I_Connection_Audio {
public:
    virtual ~I_Connection_Audio() = default;

    /// The handler ID, which never changes. It is the log ID, and the first argument of the host's callbacks.
    virtual std::uint64_t getSCBodyID() const = 0;

    /// Asked on the capture thread, under `SoundProcessLock`, for every 10 ms block.
    virtual Voice_Generation_State should_generate_voice_data(bool currently_talking) = 0;

    /// Another connection took the capture device. Called under `SoundProcessLock`.
    virtual void onCaptureDeviceClosed() = 0;

    /// Writes one property of the own client; `updateSelfClient` sends it.
    virtual Error setClientSelfVariableAsInt(std::size_t property, int value) = 0;

    /// The playback device is gone for now.
    virtual Error tempDisablePlaybackDevice() = 0;

    /// The playback device is back.
    virtual Error tempEnablePlaybackDevice() = 0;

    /// Sends the own client's changed properties to the server. `return_code` may be null.
    virtual Error updateSelfClient(const char* return_code) = 0;

    /// The capture device is back: the connection activates its capture again.
    virtual Error internalSetActive() = 0;

    /// One 20 ms frame, lent for the call, under `SoundProcessLock`.
    /// An empty frame carries no voice; the first one after voice ends the transmission.
    virtual Error sendSoundPacket(Byte_View frame, CodecType codec) = 0;

    /// Called under `SoundProcessLock`: on the capture thread, or on the thread that ends the connection's capture.
    virtual void talkStatusChanged(TalkStatus status) = 0;

    /// The origin for a client that is not known.
    virtual Infos3D getInfos3D(std::uint16_t client_id) const = 0;

    /// The playback of one of a client's voice streams ended.
    virtual void clientStoppedTalking(std::uint16_t client_id, bool whisper) = 0;

    /// Read without a lock.
    virtual ConnectStatus getConnectStatus() const = 0;

    /// The playback has drained after a graceful shutdown. Only the first call counts.
    virtual void playbackShutdownComplete() = 0;

    /// True from the moment that the connection asked for a graceful playback shutdown.
    virtual bool isPlaybackShuttingDown() const = 0;

    /// For calls that are made outside the locks which otherwise keep a registered connection alive.
    virtual std::weak_ptr<I_Connection_Audio> weak_reference() = 0;
};

} // namespace com::zentravox::audio
