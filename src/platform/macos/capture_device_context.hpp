#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/macos/device_context.hpp"
#include "platform/macos/render_device_context.hpp"

namespace com::zentravox::audio {

/// By the ID that each was opened with. The processing lock guards them.
template <class Context>
using Open_Devices = std::map<std::string, std::unique_ptr<Context>>;

/// Hands each captured block to the host, in order, with what a playback device played in the same time.
class CaptureDeviceContext final : public DeviceContext, private DSP_Lock::Delivery {
public:
    /// What every echo reference carries in place of a context ID.
    static constexpr std::uint32_t echo_context_id = 1;

    CaptureDeviceContext(const Device_Services& services, std::string id, std::uint32_t context_id,
                         const Open_Devices<RenderDeviceContext>& playback_devices);
    ~CaptureDeviceContext() override;

    bool open() override;
    bool stop() override;

    /// The playback device need not be open yet.
    void set_echo_device(const std::string& playback_id) { m_echo_device_id = playback_id; }
    void clear_echo_device() { m_echo_device_id.clear(); }

private:
    using Block = std::vector<std::int16_t>;

    /// Ten seconds. Only a host that keeps the processing lock for longer loses sound, the oldest first.
    static constexpr std::size_t longest_queue = 1000;

    static OSStatus input_callback(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                   UInt32 bus, UInt32 frames, AudioBufferList*) noexcept;
    void deliver_or_queue();
    void queue(const Block& block);
    std::optional<Block> take_queued();

    /// These three run under the processing lock, which guards the members of the echo reference.
    void deliver_queued() override;
    void deliver(Block& block);
    zvxsoundbackend_captureParams read_echo(std::int32_t captured_frames);

    const Open_Devices<RenderDeviceContext>& m_playback_devices;
    std::string m_echo_device_id; ///< Empty for no echo reference.
    Block m_echo;

    Block m_captured; ///< The I/O thread's own.

    std::mutex m_queue_mutex;
    std::deque<Block> m_queue;
};

} // namespace com::zentravox::audio
