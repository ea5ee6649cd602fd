#pragma once

#include <jni.h>

namespace com::zentravox::test {

/// The process's one Java VM, started at the first call with -Xcheck:jni. The calling thread becomes a Java thread.
/// A warning of that check ends the process.
JavaVM* java_vm();

/// The calling thread's environment; null if the VM does not know the thread.
JNIEnv* java_env();

/// A global reference to an object that stands for an application's context. The first call is a Java thread's.
jobject application_context();

} // namespace com::zentravox::test
