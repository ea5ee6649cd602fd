#include "platform/android/jni/exceptions.hpp"

#include <android/log.h>

#include "base/scope_exit.hpp"
#include "platform/android/jni/references.hpp"

namespace com::zentravox::android_utils {
namespace {

std::string take_pending_exception(JNIEnv* env, const std::string& message) {
    const JNI_Local_Ref throwable(env, env->ExceptionOccurred());
    env->ExceptionClear();
    return message + (message.empty() ? "" : ": ") + java_exception_text(throwable.get(), env);
}

} // namespace

void throw_jni_exception(JNIEnv* env, const std::string& message, bool plain) {
    throw JNI_Exception(plain ? message : take_pending_exception(env, message));
}

void log_java_exception(JNIEnv* env, const std::string& tag, const std::string& message) {
    __android_log_write(ANDROID_LOG_ERROR, tag.c_str(), take_pending_exception(env, message).c_str());
}

std::string java_exception_text(jthrowable throwable, JNIEnv* env) {
    constexpr const char* unknown = "Unknown Java exception";
    if (!throwable) return unknown;
    const Scope_Exit clear_failure([env] { env->ExceptionClear(); });

    const JNI_Local_Ref type(env, env->GetObjectClass(throwable));
    const jmethodID to_string = env->GetMethodID(type.get(), "toString", "()Ljava/lang/String;");
    if (!to_string) return unknown;
    const JNI_Local_Ref text(env, static_cast<jstring>(env->CallObjectMethod(throwable, to_string)));
    if (env->ExceptionCheck() || !text.get()) return unknown;
    const char* characters = env->GetStringUTFChars(text.get(), nullptr);
    if (!characters) return unknown;
    const Scope_Exit release([&] { env->ReleaseStringUTFChars(text.get(), characters); });
    return characters;
}

} // namespace com::zentravox::android_utils
