#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "soundbackends/alsa/device_context.hpp"
#include "soundbackends/alsa/render_device_context.hpp"

namespace com::zentravox::soundbackend::alsa {

/// The devices that are open for playback, by ID. The processing lock guards them.
using Open_Playback = std::map<std::string, RenderDeviceContext>;

/// A device that captures, and delivers with each block what its associated playback device played meanwhile.
class CaptureDeviceContext final : public DeviceContext {
public:
    /// Every association has this ID.
    static constexpr int echo_context_id = 1;

    CaptureDeviceContext(const Opening& opening, const Host& host, Processing_Lock& processing_lock,
                         Open_Playback& open_playback)
        : DeviceContext(opening, host, processing_lock), m_open_playback(open_playback) {}
    ~CaptureDeviceContext() override { stop(); }

    /// Under the processing lock. The playback device need not be open yet.
    void associate(std::optional<std::string> playback_device_id) { m_echo_device_id = std::move(playback_device_id); }

private:
    bool openStream(const Device_Name& name) override;
    bool onStart() override;
    bool process(std::span<std::int16_t> block) override;
    bool afterRecovery() override;

    /// Both under the processing lock. There is a source while the associated device is open and has been started.
    RenderDeviceContext* echo_source() const;
    zvxsoundbackend_captureParams read_echo(int captured_frames);

    Open_Playback& m_open_playback;
    std::optional<std::string> m_echo_device_id;
    std::vector<std::int16_t> m_echo_samples;
};

} // namespace com::zentravox::soundbackend::alsa
