#include "platform/android/jni/bootstrap.hpp"

namespace {

JavaVM* stored_vm = nullptr;
jobject stored_context = nullptr;

} // namespace

void zvxclient_android_initJni(JavaVM* vm, jobject context) {
    stored_vm = vm;
    stored_context = context;
}

namespace com::zentravox::android_utils {

JavaVM* java_vm() {
    return stored_vm;
}

jobject application_context() {
    return stored_context;
}

} // namespace com::zentravox::android_utils
