#pragma once

#include <jni.h>

#include <utility>

namespace com::zentravox::android_utils {

/// The calling thread's JNI environment for one scope, with which the local references made inside it go.
/// A thread that the VM does not know is attached for that long.
class JNI_Env_Scope {
public:
    /// @throws JNI_Exception, also for a null VM.
    explicit JNI_Env_Scope(JavaVM* vm);
    JNI_Env_Scope(const JNI_Env_Scope&) = delete;
    JNI_Env_Scope& operator=(const JNI_Env_Scope&) = delete;
    ~JNI_Env_Scope();

    JNIEnv* env() const { return m_env; }
    JNIEnv* operator->() const { return m_env; }

private:
    JavaVM* m_vm;
    JNIEnv* m_env = nullptr;
    bool m_attached = false;
};

/// Owns a local reference, for loops and for code that has no scope of its own.
template <class Reference>
class JNI_Local_Ref {
public:
    JNI_Local_Ref(JNIEnv* env, Reference reference) : m_env(env), m_reference(reference) {}
    JNI_Local_Ref(const JNI_Local_Ref&) = delete;
    JNI_Local_Ref& operator=(const JNI_Local_Ref&) = delete;
    ~JNI_Local_Ref() { m_env->DeleteLocalRef(m_reference); }

    Reference get() const { return m_reference; }

private:
    JNIEnv* m_env;
    Reference m_reference;
};

/// Owns a global reference, and releases it on whichever thread it ends.
class JNI_Global_Ref {
public:
    JNI_Global_Ref() = default;
    JNI_Global_Ref(jobject global, JavaVM* vm) : m_ref(global), m_vm(vm) {}
    JNI_Global_Ref(JNI_Global_Ref&& other) noexcept : m_ref(std::exchange(other.m_ref, nullptr)), m_vm(other.m_vm) {}
    JNI_Global_Ref& operator=(JNI_Global_Ref other) noexcept {
        std::swap(m_ref, other.m_ref);
        std::swap(m_vm, other.m_vm);
        return *this;
    }
    ~JNI_Global_Ref();

    jobject get() const { return m_ref; }
    jclass as_class() const { return static_cast<jclass>(m_ref); }

private:
    jobject m_ref = nullptr;
    JavaVM* m_vm = nullptr;
};

/// Null stays null. @throws JNI_Exception
JNI_Global_Ref make_global_ref(jobject object, JavaVM* vm, JNIEnv* env);

} // namespace com::zentravox::android_utils
