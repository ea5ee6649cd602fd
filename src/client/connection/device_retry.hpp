#pragma once

#include "common/errors/error.hpp"
#include "common/threads/thread_helper.hpp"

namespace com::zentravox::client {

/// Tries to open a device again for a moment while it is busy, as it is when it has only just been closed.
/// No lock may be held.
Error open_patiently(auto open) {
    constexpr int retries = 3;
    constexpr unsigned pause_ms = 100;
    Error error = open();
    for (int retry = 0; retry < retries && error == Error::sound_device_was_busy; ++retry) {
        ThreadHelper::milli_sleep(pause_ms);
        error = open();
    }
    return error;
}

} // namespace com::zentravox::client
