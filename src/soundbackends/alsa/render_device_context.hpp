#pragma once

#include <optional>

#include "soundbackends/alsa/device_context.hpp"
#include "soundbackends/alsa/echo_ring.hpp"

namespace com::zentravox::soundbackend::alsa {

/// A device that plays, and keeps what it played as an echo reference.
class RenderDeviceContext final : public DeviceContext {
public:
    using DeviceContext::DeviceContext;
    ~RenderDeviceContext() override { stop(); }

    /// Under the processing lock. Null until the device has been started.
    Echo_Ring* echo_ring() { return m_echo_ring ? &*m_echo_ring : nullptr; }

private:
    bool openStream(const Device_Name& name) override;
    bool onStart() override;
    bool process(std::span<std::int16_t> block) override;
    bool afterRecovery() override;

    const Surround_Layout* m_surround = nullptr;
    std::optional<Echo_Ring> m_echo_ring;
};

} // namespace com::zentravox::soundbackend::alsa
