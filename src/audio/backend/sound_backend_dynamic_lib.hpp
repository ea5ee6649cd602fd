#pragma once

#include <dlfcn.h>
#include <zentravox/soundbackend.h>

#include <memory>
#include <string>

#include "base/c_handle.hpp"

namespace com::zentravox::audio {

/// A plug-in's file, open for as long as this lives, and its fifteen functions.
struct Sound_Backend_Dynamic_Lib {
    C_Handle<void, ::dlclose> handle;

    decltype(&zvxsoundbackend_isSupported) isSupported;
    decltype(&zvxsoundbackend_getInfo) getInfo;
    decltype(&zvxsoundbackend_lockDSP) lockDSP;
    decltype(&zvxsoundbackend_unlockDSP) unlockDSP;
    void (*initialize)(); ///< Its parameters depend on the platform.
    decltype(&zvxsoundbackend_finalize) finalize;
    decltype(&zvxsoundbackend_enumDevices) enumDevices;
    decltype(&zvxsoundbackend_getDefaultDevice) getDefaultDevice;
    decltype(&zvxsoundbackend_getErrorString) getErrorString;
    decltype(&zvxsoundbackend_openDevice) openDevice;
    decltype(&zvxsoundbackend_closeDevice) closeDevice;
    decltype(&zvxsoundbackend_startDevice) startDevice;
    decltype(&zvxsoundbackend_stopDevice) stopDevice;
    decltype(&zvxsoundbackend_associateAECDevice) associateAECDevice;
    decltype(&zvxsoundbackend_waitForClosedDevices) waitForClosedDevices;
};

/// Null, with a log record, if the file cannot be loaded or lacks a function. The path is UTF-8.
std::unique_ptr<Sound_Backend_Dynamic_Lib> load_lib(const std::string& path);

} // namespace com::zentravox::audio
