#pragma once

#include <poll.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "soundbackends/alsa/device_name.hpp"
#include "soundbackends/alsa/pcm_stream.hpp"
#include "soundbackends/common/processing_lock.hpp"

namespace com::zentravox::soundbackend::alsa {

/// One device, open in one direction: its stream, and the real-time thread that keeps the stream going.
///
/// The thread runs code of the derived class, whose destructor must therefore call `stop`.
class DeviceContext {
public:
    DeviceContext(const Opening& opening, const Host& host, Processing_Lock& processing_lock);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext();

    /// These three return the interface's codes. Stopping closes the stream for good.
    int open();
    int start();
    int stop();

    std::uint32_t context_id() const { return m_opening.context_id; }
    const Stream_Format& format() const { return m_stream.format; }

protected:
    /// Fills `m_stream`. Here and below, false is a failure that has been reported, or a request to stop.
    virtual bool openStream(const Device_Name& name) = 0;
    virtual bool onStart() = 0;

    /// On the thread: moves one block of interleaved frames between the host and ALSA.
    virtual bool process(std::span<std::int16_t> block) = 0;

    /// On the thread: the stream has been repaired after a break.
    virtual bool afterRecovery() = 0;

    /// Owns nothing if a stop was requested.
    std::unique_lock<Processing_Lock> waitForDspLock();

    /// Reads or writes the whole block.
    bool transfer(std::span<std::int16_t> block);

    int frames_in(std::span<const std::int16_t> block) const {
        return static_cast<int>(block.size()) / format().channels;
    }
    snd_pcm_t* pcm() const { return m_stream.pcm.get(); }

    const Opening m_opening;
    const Host& m_host;
    Pcm_Stream m_stream;

private:
    void run();
    bool find_descriptors();
    void processLoop();
    bool wait_for_stream();
    bool serve_stream();
    bool pause(std::chrono::milliseconds duration);
    bool recover(long error);
    bool resume();

    Processing_Lock& m_processing_lock;
    std::vector<std::int16_t> m_buffer;

    /// A stop is told twice: the pipe ends a wait for the device, the token one for the processing lock.
    std::array<int, 2> m_stop_pipe{-1, -1};
    std::stop_source m_stop;

    std::vector<pollfd> m_descriptors; ///< The stop pipe's, then ALSA's.
    std::thread m_thread;
};

} // namespace com::zentravox::soundbackend::alsa
