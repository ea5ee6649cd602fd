#pragma once

#include <jni.h>

#include <string>

// The Java side writes a reply's body straight into a string of ours, which it knows by a handle and has to free.
namespace com::zentravox::native_http {

/// Gives the application's `BufferManager` its native methods. @throws JNI_Exception
void register_native_strings(JavaVM* vm);

/// Moves the content out and leaves the string empty. Handle 0 stands for none.
std::string take_native_string(jlong handle);

} // namespace com::zentravox::native_http
