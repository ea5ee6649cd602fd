#pragma once

#include <jni.h>

#include <functional>
#include <optional>

#include "http/native/client.hpp"

// The way back from Java. A handle is a number that is never used again, so a late or repeated call finds nothing.
namespace com::zentravox::native_http {

struct Outcome {
    Error error;
    std::optional<Response> response{};
};

/// Takes the outcome of a request, on whichever thread the Java side ends it.
using Outcome_Handler = std::function<void(Outcome)>;

/// Gives the class both forms of `callCompletion`. @throws JNI_Exception
void register_completions(JavaVM* vm, const char* class_name);

/// Keeps the handler until Java passes the returned handle to `callCompletion`.
jlong expect_completion(Outcome_Handler handler);
void forget_completion(jlong handle);

} // namespace com::zentravox::native_http
