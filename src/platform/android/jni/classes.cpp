#include "platform/android/jni/classes.hpp"

#include <android/log.h>

#include "platform/android/jni/exceptions.hpp"

namespace com::zentravox::android_utils {

void init_classes(JavaVM* vm, std::span<const JNI_Class_Spec> classes, bool plain) {
    const JNI_Env_Scope scope(vm);
    JNIEnv* const env = scope.env();
    for (const JNI_Class_Spec& entry : classes) {
        const jclass type = required(env, env->FindClass(entry.name.c_str()), "", plain);
        if (entry.destination) *entry.destination = make_global_ref(type, vm, env);

        const auto look_up = [&](const auto& members, auto find) {
            for (const auto& [name, signature, destination] : members) {
                *destination = required(env, (env->*find)(type, name.c_str(), signature.c_str()), "", plain);
            }
        };
        look_up(entry.methods, &JNIEnv::GetMethodID);
        look_up(entry.fields, &JNIEnv::GetFieldID);
        look_up(entry.static_methods, &JNIEnv::GetStaticMethodID);
        look_up(entry.static_fields, &JNIEnv::GetStaticFieldID);
    }
}

void register_natives(JavaVM* vm, const std::string& class_name, std::span<const JNINativeMethod> methods) {
    const JNI_Env_Scope scope(vm);
    const jclass type = required(scope.env(), scope->FindClass(class_name.c_str()), "");
    if (scope->RegisterNatives(type, methods.data(), static_cast<jint>(methods.size()))) {
        throw_jni_exception(scope.env(), "");
    }
}

void initClassHelper(JNIEnv* env, const char* class_name, jobject* object) {
    constexpr const char* tag = "ZV LIB";
    const JNI_Local_Ref type(env, env->FindClass(class_name));
    if (!type.get()) {
        __android_log_print(ANDROID_LOG_ERROR, tag, "initClassHelper: failed to get %s class reference", class_name);
        return;
    }
    const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "()V");
    if (!constructor) {
        __android_log_print(ANDROID_LOG_ERROR, tag, "initClassHelper: failed to get %s constructor", class_name);
        return;
    }
    const JNI_Local_Ref created(env, env->NewObject(type.get(), constructor));
    if (!created.get()) {
        __android_log_print(ANDROID_LOG_ERROR, tag, "initClassHelper: failed to create a %s object", class_name);
        return;
    }
    *object = env->NewGlobalRef(created.get());
}

} // namespace com::zentravox::android_utils
