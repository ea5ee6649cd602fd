#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "soundbackends/common/plugin.hpp"
#include "soundbackends/coreaudio_ios/main_thread_log.hpp"
#include "soundbackends/coreaudio_ios/platform.hpp"

namespace com::zentravox::soundbackend::ios {

/// What the I/O thread needs to know of one direction. It outlives every unit.
struct Stream_State {
    std::atomic<std::uint32_t> context_id = 0;
    std::atomic<bool> misunderstood = false; ///< The host has opened it in another format than it has now.
};

/// What the host is told of a format. It has 0 bits if it is none that the host knows.
Stream_Format stream_format_of(const Audio_Format& format);

/// Logs a hint where the layout names no speakers.
std::uint32_t channelMaskForLayout(const std::optional<Channel_Layout>& layout, const Main_Thread_Log& log);

/// One audio unit, set up for both directions and connected to the host. Its handlers take no lock, and allocate only
/// to log. Its hardware must be stopped before it is destroyed.
class IO_Unit {
public:
    /// Null, after a line in the log, if the system refuses the unit. All references outlive the result.
    static std::unique_ptr<IO_Unit> createAudioUnit(bool software_voice_processing, const Host& host,
                                                    const Main_Thread_Log& log, const Stream_State& render,
                                                    const Stream_State& capture);

    IO_Unit(std::unique_ptr<Audio_Unit> unit, const Host& host, const Main_Thread_Log& log, const Stream_State& render,
            const Stream_State& capture);

    Audio_Format format(Direction direction) const { return m_unit->format(direction); }
    Refusal startHardware() { return m_unit->startHardware(); }
    void stopHardware() { m_unit->stopHardware(); }

private:
    /// Returns the format that the bus has settled on.
    Audio_Format configureBus(Direction direction);
    void log_abilities(Direction direction) const;

    OSStatus renderOutput(Action_Flags& flags, std::uint32_t frames, AudioBufferList& buffers);
    void captureInput(Action_Flags& flags, const AudioTimeStamp& time, std::uint32_t frames);

    const Host& m_host;
    const Main_Thread_Log& m_log;
    const Stream_State& m_render;
    const Stream_State& m_capture;

    std::size_t m_render_frame_bytes = 0;
    std::size_t m_capture_frame_bytes = 0;
    std::uint32_t m_capture_channels = 0;
    std::vector<std::byte> captureBuffer;

    std::unique_ptr<Audio_Unit> m_unit;
};

} // namespace com::zentravox::soundbackend::ios
