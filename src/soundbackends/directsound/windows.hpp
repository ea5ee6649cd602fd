#pragma once

#include <dsound.h>
#include <mmreg.h>
#include <mmsystem.h>
#include <windows.h>
#include <wrl/client.h>

#include <system_error>

#include "base/c_handle.hpp"

namespace com::zentravox::soundbackend::directsound {

using Microsoft::WRL::ComPtr;

using Kernel_Handle = C_Handle<void, CloseHandle>;

/// Takes over what a call has just created, or throws for its failure.
inline Kernel_Handle own(HANDLE created) {
    if (!created) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    return Kernel_Handle(created);
}

/// An event that stays set until it is reset.
class Event {
public:
    void set() { SetEvent(handle()); }
    void reset() { ResetEvent(handle()); }

    /// Whether it is set, or becomes so in time.
    bool wait(DWORD milliseconds = INFINITE) const {
        return WaitForSingleObject(handle(), milliseconds) != WAIT_TIMEOUT;
    }

    HANDLE handle() const { return m_handle.get(); }

private:
    Kernel_Handle m_handle = own(CreateEventW(nullptr, TRUE, FALSE, nullptr));
};

} // namespace com::zentravox::soundbackend::directsound
