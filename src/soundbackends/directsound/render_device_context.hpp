#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "soundbackends/directsound/device_context.hpp"
#include "soundbackends/directsound/echo_queue.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The format that a playback device's echo reference has, whether or not the device is open. Throws a `Failure`.
Stream_Format probe_echo_format(const std::string& device_id);

/// Keeps a looping buffer filled some blocks ahead of DirectSound's write cursor.
class RenderDeviceContext final : public DeviceContext {
public:
    /// @param window  The owner of the cooperative level.
    RenderDeviceContext(const Opening& opening, const Host& host, Dsp_Lock& dsp_lock, HWND window)
        : DeviceContext(opening, host, dsp_lock), m_window(window) {}
    ~RenderDeviceContext() override { close(); }

    Echo_Queue& echo_queue() { return m_echo_queue; }

private:
    void open_buffer() override;
    void start_buffer() override;
    void int_processData() override;
    void stop_buffer() override;
    void release() override;

    /// Returns the format for the secondary buffer.
    WAVEFORMATEXTENSIBLE open_primary_buffer(bool use_48k);
    void open_secondary_buffer(WAVEFORMATEXTENSIBLE format);

    /// These three return false when a command has come.
    bool fill_to_lead(DWORD& write_cursor);
    bool play_next_block();
    bool sleep(DWORD write_cursor);

    DWORD read_write_cursor();
    void warn_if_slow(const char* step, DWORD started, DWORD limit) const;

    const HWND m_window;
    DWORD m_lead_blocks = 0;
    DWORD m_buffer_bytes = 0;
    std::vector<std::byte> m_block;
    Echo_Queue m_echo_queue;

    ComPtr<IDirectSound8> m_device;
    ComPtr<IDirectSoundBuffer> m_primary;
    ComPtr<IDirectSoundBuffer8> m_buffer;
};

using Open_Playback = std::map<std::string, std::unique_ptr<RenderDeviceContext>>;

} // namespace com::zentravox::soundbackend::directsound
