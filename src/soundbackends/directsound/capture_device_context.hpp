#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "soundbackends/directsound/render_device_context.hpp"

namespace com::zentravox::soundbackend::directsound {

/// Hands the host each block that DirectSound's read cursor has passed, with its echo reference.
class CaptureDeviceContext final : public DeviceContext {
public:
    /// @param open_playback  Changes only under the processing lock.
    CaptureDeviceContext(const Opening& opening, const Host& host, Dsp_Lock& dsp_lock,
                         const Open_Playback& open_playback)
        : DeviceContext(opening, host, dsp_lock), m_open_playback(open_playback) {}
    ~CaptureDeviceContext() override { close(); }

    /// Returns the association's context ID.
    std::uint32_t associate(const std::string& playback_device_id, int channels);
    void end_association();

private:
    void open_buffer() override;
    void start_buffer() override;
    void int_processData() override;
    void stop_buffer() override;
    void release() override;

    ComPtr<IDirectSoundCaptureBuffer> create_buffer(DWORD reported_formats);

    /// False when a command has come.
    bool deliver_next_block();

    /// Under the processing lock. The record has no frames if there is no reference.
    zvxsoundbackend_captureParams take_echo();

    const Open_Playback& m_open_playback;
    std::vector<std::byte> m_block;
    std::vector<std::byte> m_echo_block;

    ComPtr<IDirectSoundCapture8> m_device;
    ComPtr<IDirectSoundCaptureBuffer8> m_buffer;

    std::mutex m_echo_mutex;
    std::string m_echo_device_id; ///< Empty for none.
    int m_echo_channels = 0;
    std::uint32_t m_echo_context_id = 0;
};

} // namespace com::zentravox::soundbackend::directsound
