#pragma once

#include <memory>

namespace com::zentravox {

template <auto release>
struct C_Deleter {
    template <class T>
    void operator()(T* handle) const {
        release(handle);
    }
};

/// Owns an object of a C library: `C_Handle<OpusEncoder, opus_encoder_destroy>`.
template <class T, auto release>
using C_Handle = std::unique_ptr<T, C_Deleter<release>>;

} // namespace com::zentravox
