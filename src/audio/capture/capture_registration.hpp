#pragma once

#include <memory>

#include "audio/capture/generic_capture.hpp"
#include "audio/capture/pre_process_base.hpp"
#include "audio/common/connection_audio.hpp"
#include "audio/common/device_manager_interface.hpp"
#include "audio/common/encode_base.hpp"
#include "audio/dsp/sample_rate_converter.hpp"

namespace com::zentravox::audio {

/// All that one connection needs to send voice. Each stage is declared after those that it uses.
struct Capture_Registration {
    I_Connection_Audio* connection = nullptr;
    Device_Ident m_device_ident;
    /// The device's format as it was opened.
    int sample_rate = 0;
    int channels = 0;
    bool uses_default_device = false;
    /// The device is gone for now.
    bool temp_disabled = false;
    /// It captured when the device went.
    bool was_capturing = false;

    std::unique_ptr<I_Sample_Rate_Converter> converter;
    std::unique_ptr<Encode_Base> encoder;
    std::unique_ptr<PreProcessBase> pre_processor;
    /// Present while the connection captures. Shared only with a block in progress.
    std::shared_ptr<Capture_Base> capture;
};

} // namespace com::zentravox::audio
