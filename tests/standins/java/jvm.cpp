/*
 * Starts a single Java VM inside the process and gives out the VM, a thread's environment and an
 * object to use as the context. JNI checking is on, and the VM's messages pass through a hook that
 * ends the process at the first warning.
 */
#include "standins/java/jvm.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/paths.hpp"

// The JVM handles its own segmentation faults, and frees nothing at the end.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options() {
    return "handle_segv=0:detect_leaks=0";
}

namespace com::zentravox::test {
namespace {

jint print_and_stop_at_warnings(FILE*, const char* format, va_list arguments) {
    // A longer message is cut to 1023 characters, while the size returned is that of the whole.
    std::array<char, 1024> text{};
    const int size = std::vsnprintf(text.data(), text.size(), format, arguments);
    std::fputs(text.data(), stderr);
    if (std::string_view(text.data()).starts_with("WARNING")) std::abort();
    return size;
}

JavaVM* start() {
    std::string class_path = "-Djava.class.path=" + (build_folder() / "lib/standins/classes").string();
    // The options keep bare pointers into these strings, which must therefore live until the VM
    // has been created.
    std::string check = "-Xcheck:jni", collector = "-XX:+UseSerialGC", no_files = "-XX:-UsePerfData", hook = "vfprintf";
    std::array options{JavaVMOption{class_path.data()}, JavaVMOption{check.data()}, JavaVMOption{collector.data()},
                       JavaVMOption{no_files.data()},
                       JavaVMOption{hook.data(), reinterpret_cast<void*>(print_and_stop_at_warnings)}};
    JavaVMInitArgs arguments{JNI_VERSION_1_6, options.size(), options.data(), JNI_FALSE};
    JavaVM* vm = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm, &env, &arguments) != JNI_OK) throw std::runtime_error("the JVM did not start");
    return vm;
}

} // namespace

JavaVM* java_vm() {
    // If the start throws, the variable stays unset and the next call tries again.
    static JavaVM* const vm = start();
    return vm;
}

JNIEnv* java_env() {
    void* env = nullptr;
    java_vm()->GetEnv(&env, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(env);
}

jobject application_context() {
    // A global reference, because a local one is bound to its thread and would not do for a
    // static.
    static const jobject context = java_env()->NewGlobalRef(java_env()->NewStringUTF("context"));
    return context;
}

} // namespace com::zentravox::test
