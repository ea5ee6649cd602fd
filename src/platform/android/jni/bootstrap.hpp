#pragma once

#include <jni.h>

/// The host calls this before it starts the library, with a context reference that stays valid while the library runs.
extern "C" [[gnu::visibility("default")]] void zvxclient_android_initJni(JavaVM* vm, jobject context);

namespace com::zentravox::android_utils {

/// What the host passed last; null until then.
JavaVM* java_vm();
jobject application_context();

} // namespace com::zentravox::android_utils
