#pragma once

#include <optional>

#include "platform/macos/device_context.hpp"
#include "platform/macos/echo_buffer.hpp"
#include "platform/macos/render_get_data.hpp"

namespace com::zentravox::audio {

/// Plays what its feeder has fetched, and keeps that as an echo reference.
class RenderDeviceContext final : public DeviceContext {
public:
    RenderDeviceContext(const Device_Services& services, std::string id, std::uint32_t context_id);
    ~RenderDeviceContext() override { shut_down(); }

    bool open() override;
    bool start() override;
    bool stop() override;

    /// Of an open device.
    EchoBuffer& echo_buffer() { return *m_echo_buffer; }

private:
    static OSStatus render_callback(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32 bus,
                                    UInt32 frames, AudioBufferList* buffers) noexcept;
    void fetch_playback_data(std::span<std::int16_t> block, const std::stop_token& stop);

    std::optional<EchoBuffer> m_echo_buffer;
    std::optional<RenderGetData> m_feeder; ///< Present for as long as the unit may call back.
};

} // namespace com::zentravox::audio
