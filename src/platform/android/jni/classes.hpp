#pragma once

#include <jni.h>

#include <span>
#include <string>
#include <vector>

#include "platform/android/jni/references.hpp"

// Classes resolve through the calling thread's class loader, which on a native thread knows none of the application's.
namespace com::zentravox::android_utils {

template <class Id>
struct JNI_Member_Spec {
    std::string name;
    std::string signature;
    Id* destination;
};

struct JNI_Class_Spec {
    std::string name;                      ///< With slashes.
    JNI_Global_Ref* destination = nullptr; ///< Null if the class itself is not needed.
    std::vector<JNI_Member_Spec<jmethodID>> methods{};
    std::vector<JNI_Member_Spec<jfieldID>> fields{};
    std::vector<JNI_Member_Spec<jmethodID>> static_methods{};
    std::vector<JNI_Member_Spec<jfieldID>> static_fields{};
};

/// Looks up everything in the table, and throws JNI_Exception at the first that is missing. What came before stays.
/// With `plain` that exception has no text, and Java's own stays pending.
void init_classes(JavaVM* vm, std::span<const JNI_Class_Spec> classes, bool plain = false);

/// @throws JNI_Exception
void register_natives(JavaVM* vm, const std::string& class_name, std::span<const JNINativeMethod> methods);

template <class Function>
JNINativeMethod native_method(const char* name, const char* signature, Function* function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

/// Stores a global reference to a new object of the class. A failure is logged, and leaves Java's exception pending.
void initClassHelper(JNIEnv* env, const char* class_name, jobject* object);

} // namespace com::zentravox::android_utils
