#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

namespace com::zentravox::audio::opensl {

/// The rate and the buffer size at which Android's primary output works best.
struct Output_Properties {
    std::int32_t sample_rate;
    std::size_t frames_per_buffer;
};

/// Asks the Java side. Without a VM or a context the buffer size is 0, with which no device starts.
Output_Properties query_output_properties(JavaVM* vm, jobject context);

} // namespace com::zentravox::audio::opensl
