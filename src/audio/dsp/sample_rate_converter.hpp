#pragma once

#include <cstddef>
#include <memory>

namespace com::zentravox::audio {

class I_Audio_Buffer;

/// Changes the number of frames of a buffer's blocks. It keeps the stream's history until the format changes.
class I_Sample_Rate_Converter {
public:
    virtual ~I_Sample_Rate_Converter() = default;

    /// Sets the format of the blocks to come. Returns 0, or -1 with nothing changed when an argument is 0.
    virtual int initialize_if_needed(std::size_t input_frames, std::size_t output_frames, std::size_t channels) = 0;

    /// Resamples the buffer in place and returns the samples that it then holds.
    /// Returns 0 and leaves it alone when it does not have the format that was set.
    virtual std::size_t resample(I_Audio_Buffer* buffer) = 0;
};

namespace Audio_Src_Factory {

std::unique_ptr<I_Sample_Rate_Converter> create_audio_src();

} // namespace Audio_Src_Factory

} // namespace com::zentravox::audio
