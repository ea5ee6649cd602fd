#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "soundbackends/directsound/errors.hpp"
#include "soundbackends/recording_host.hpp"
#include "standins/control.hpp"
#include "support/wait.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The devices of one direction, and the one buffer that may be open on them.
struct Staged_Direction {
    struct Device {
        DWORD number; ///< The first field of its GUID.
        std::wstring name;
    };

    std::vector<Device> devices; ///< The first is the default.
    std::function<bool(const WAVEFORMATEX&)> accepts = [](const WAVEFORMATEX&) { return true; };

    std::vector<std::int16_t> memory;
    std::atomic<DWORD> cursor = 0; ///< Only the test moves it.
    std::atomic<int> cursor_reads = 0;
    std::atomic<bool> running = false;
};

/// What lies behind the system's functions in this program, which defines them itself. Calls are made to fail by the
/// names "DirectSoundCreate8", "Playback::GetCaps", "Primary::GetFormat", "Buffer::Lock" and so on.
struct Stage : standin::Control {
    std::mutex devices_mutex;
    Staged_Direction playback{.devices = {{1, L"Speakers"}}};
    Staged_Direction capture{.devices = {{2, L"Microphone"}}};

    DWORD speakers = DSSPEAKER_STEREO;
    DWORD highest_rate = 96000;
    DWORD capture_formats = WAVE_FORMAT_48S16 | WAVE_FORMAT_48M16;
    bool emulated = false;

    std::atomic<int> enumerations = 0;
    std::atomic<int> timer_periods = 0;
};

/// A fresh stage, on which nothing may be left, and a host.
class Staged_Test : public testing::Test {
protected:
    using Lines = test::Recording_Host::Lines;

    Staged_Test();
    ~Staged_Test() override;

    int initialize();
    static std::string id(DWORD number);

    Stage stage;
    test::Recording_Host host;
    void* handle = nullptr;
};

} // namespace com::zentravox::soundbackend::directsound
