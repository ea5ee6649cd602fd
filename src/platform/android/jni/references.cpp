#include "platform/android/jni/references.hpp"

#include <android/log.h>

#include "platform/android/jni/exceptions.hpp"

namespace com::zentravox::android_utils {
namespace {

constexpr jint local_frame_capacity = 128;

/// Android declares the result parameter of `AttachCurrentThread` as `JNIEnv**`, and the JDK as `void**`.
struct Env_Result {
    JNIEnv*& env;
    operator JNIEnv**() const { return &env; }
    operator void**() const { return reinterpret_cast<void**>(&env); }
};

[[noreturn]] void clear_and_throw(JNIEnv* env, const char* message) {
    env->ExceptionClear();
    throw JNI_Exception(message);
}

} // namespace

JNI_Env_Scope::JNI_Env_Scope(JavaVM* vm) : m_vm(vm) {
    const jint state = vm ? vm->GetEnv(Env_Result{m_env}, JNI_VERSION_1_6) : JNI_ERR;
    if (state == JNI_OK) {
        if (m_env->PushLocalFrame(local_frame_capacity)) clear_and_throw(m_env, "Error pushing local reference frame");
    } else if (state == JNI_EDETACHED) {
        char name[] = "zentravox";
        JavaVMAttachArgs arguments{JNI_VERSION_1_6, name, nullptr};
        if (vm->AttachCurrentThread(Env_Result{m_env}, &arguments)) throw JNI_Exception("Error attaching thread");
        m_attached = true;
    } else {
        throw JNI_Exception("Error getting env pointer from VM");
    }
}

JNI_Env_Scope::~JNI_Env_Scope() {
    if (!m_attached) {
        m_env->PopLocalFrame(nullptr);
    } else if (m_vm->DetachCurrentThread() != JNI_OK) {
        __android_log_write(ANDROID_LOG_ERROR, jni_log_tag, "Error detaching thread");
    }
}

JNI_Global_Ref::~JNI_Global_Ref() {
    if (!m_ref || !m_vm) return;
    try {
        JNI_Env_Scope(m_vm)->DeleteGlobalRef(m_ref);
    } catch (const JNI_Exception& error) {
        __android_log_print(ANDROID_LOG_ERROR, jni_log_tag, "Error deleting global reference: %s", error.what());
    }
}

JNI_Global_Ref make_global_ref(jobject object, JavaVM* vm, JNIEnv* env) {
    const jobject global = object ? env->NewGlobalRef(object) : nullptr;
    if (object && !global) clear_and_throw(env, "Error creating global reference");
    return {global, vm};
}

} // namespace com::zentravox::android_utils
