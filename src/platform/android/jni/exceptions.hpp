#pragma once

#include <jni.h>

#include <stdexcept>
#include <string>

namespace com::zentravox::android_utils {

/// The tag of these utilities in the Android log.
inline constexpr const char* jni_log_tag = "JniUtils";

class JNI_Exception : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// Throws the message and the text of the pending Java exception, which it clears. `plain` leaves Java alone.
[[noreturn]] void throw_jni_exception(JNIEnv* env, const std::string& message, bool plain = false);

/// The same text, written to the Android log instead.
void log_java_exception(JNIEnv* env, const std::string& tag, const std::string& message);

/// What the throwable's `toString` gives, in modified UTF-8.
std::string java_exception_text(jthrowable throwable, JNIEnv* env);

/// Passes on the result of a JNI call that answers null when it fails.
template <class Result>
Result required(JNIEnv* env, Result result, const char* message, bool plain = false) {
    if (!result) throw_jni_exception(env, message, plain);
    return result;
}

/// Follows a JNI call that reports failure only by a pending exception.
inline void check_exception(JNIEnv* env, const char* message) {
    if (env->ExceptionCheck()) throw_jni_exception(env, message);
}

} // namespace com::zentravox::android_utils
