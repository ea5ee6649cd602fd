#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "soundbackends/common/plugin.hpp"
#include "soundbackends/directsound/dsp_lock.hpp"
#include "soundbackends/directsound/errors.hpp"
#include "soundbackends/directsound/wave_format.hpp"

namespace com::zentravox::soundbackend::directsound {

/// Throws a `Failure` for an ID that is no GUID.
GUID parse_device_id(const std::string& device_id);

/// One device, open in one direction. All its DirectSound objects live on a thread of its own, to which the host's
/// calls post commands: open, start and stop, each once and in that order.
///
/// The thread runs code of the derived class, whose destructor must therefore call `close`.
class DeviceContext {
public:
    DeviceContext(const Opening& opening, const Host& host, Dsp_Lock& dsp_lock);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext() = default;

    /// These two wait for the thread's answer, and return the plug-in's codes.
    int open();
    int start();

    /// These two return at once.
    void stop();
    void request_close();

    std::uint32_t context_id() const { return m_opening.context_id; }
    Stream_Format format() const { return stream_format_of(m_format); }
    int frames_per_block() const { return static_cast<int>(block_frames(m_format.Format)); }

protected:
    /// Returns when the thread has ended.
    void close();

    /// These run on the thread, and all but the last may throw a `Failure`. Opening fills `m_format`.
    virtual void open_buffer() = 0;
    virtual void start_buffer() = 0;
    virtual void int_processData() = 0; ///< Until a command comes.
    virtual void stop_buffer() = 0;
    virtual void release() = 0;

    template <class Buffer>
    void read_format(Buffer& buffer, int error) {
        check(buffer.GetFormat(&m_format.Format, sizeof m_format, nullptr), error);
        if (block_size() == 0) check(DSERR_BADFORMAT, error);
    }

    /// Every wait of the thread is one of these two, and so ends with a command.
    bool command_within(DWORD milliseconds) const { return m_command.wait(milliseconds); }
    std::unique_lock<Dsp_Lock> lock_dsp_unless_stopped() { return m_dsp_lock.lock_unless(m_command); }

    DWORD block_size() const { return block_bytes(m_format.Format); }
    DWORD milliseconds_into_block(DWORD cursor) const;

    void warn(const std::string& text) const;
    void warn_of_emulation() const;

    const Opening m_opening;
    const Host& m_host;
    WAVEFORMATEXTENSIBLE m_format{};
    DWORD m_last_block = 0;

private:
    enum class State { created, opened, running, stopped, close_requested, failed };

    using Action = void (DeviceContext::*)();

    /// Posts the command that leads on from this state, and waits for its answer.
    int command(State from);

    void run();
    bool await_command(); ///< False for a request to close.
    bool serve_command(Action action, State on_success);
    int perform(Action action);
    void answer(int result, State state);
    void enter(State state); ///< Under the lock.

    Dsp_Lock& m_dsp_lock;
    Event m_command;
    Event m_done;

    std::mutex m_mutex; ///< Never held while DirectSound works, nor while one thread waits for the other.
    State m_state = State::created;
    int m_result = ERR_UNKNOWN;

    std::thread m_thread;
};

} // namespace com::zentravox::soundbackend::directsound
