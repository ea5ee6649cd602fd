#pragma once

#include <iterator>
#include <mutex>

#include "soundbackends/directsound/windows.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The lock behind zvxsoundbackend_lockDSP(). Its holder may take it again, and releases it as often.
///
/// The host stops devices while it holds the lock. It is therefore a kernel mutex, which a device thread can wait for
/// together with its command event.
class Dsp_Lock {
public:
    void lock() { WaitForSingleObject(m_mutex.get(), INFINITE); }
    void unlock() { ReleaseMutex(m_mutex.get()); }

    /// The result owns nothing if the event is set first.
    [[nodiscard]] std::unique_lock<Dsp_Lock> lock_unless(const Event& event) {
        const HANDLE handles[]{event.handle(), m_mutex.get()};
        const DWORD woken = WaitForMultipleObjects(std::size(handles), handles, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0 + 1 && woken != WAIT_ABANDONED_0 + 1) return {};
        return {*this, std::adopt_lock};
    }

private:
    Kernel_Handle m_mutex = own(CreateMutexW(nullptr, FALSE, nullptr));
};

} // namespace com::zentravox::soundbackend::directsound
