#pragma once

#include <string>
#include <system_error>

#include "http/native/error.hpp"

namespace com::zentravox::native_http {

/// The codes with which the Java side ends a request. `unknown` is also ours, for a failure in JNI.
enum class Android_Error {
    no_error,
    unknown,
    resolving,
    connecting,
    connect_timeout,
    io,
    timeout,
    canceled,
    too_large,
    ssl,
};

const std::error_category& android_error_category();

inline Error make_error(Android_Error code, std::string message) {
    return {{static_cast<int>(code), android_error_category()}, std::move(message)};
}

} // namespace com::zentravox::native_http
