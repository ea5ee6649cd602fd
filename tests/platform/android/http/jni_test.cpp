/*
 * Checks the helpers between native code and Java: attaching threads, finding classes, making
 * objects, and native strings that Java reads through direct buffers. The tests share one Java
 * machine and use the environment of their own thread. An error in Java stays pending until it is
 * dealt with, and most JNI calls are not allowed until then, so calls into Java are followed by a
 * check before the next one.
 */
#include <thread>

#include "platform/android/http/native_strings.hpp"
#include "platform/android/jni/classes.hpp"
#include "platform/android/jni/exceptions.hpp"
#include "standins/android_log/control.hpp"
#include "standins/java/jvm.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::android_utils {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

struct Jni : testing::Test {
    JavaVM* const vm = test::java_vm();
    JNIEnv* const env = test::java_env();
};

TEST_F(Jni, ANativeThreadIsAttachedForItsOutermostScopeOnly) {
    // Made on this thread but released further down on one that is not attached.
    JNI_Global_Ref made_here = make_global_ref(env->NewStringUTF("text"), vm, env);
    std::jthread([&] {
        {
            const JNI_Env_Scope outer(vm);
            // The inner scope ends with this statement. It reuses the environment and must not
            // detach the thread, as the next line confirms.
            EXPECT_EQ(JNI_Env_Scope(vm).env(), outer.env());
            EXPECT_EQ(test::java_env(), outer.env());
        }
        EXPECT_EQ(test::java_env(), nullptr);
        // Deleting a global reference needs an environment, so the thread is attached for just
        // that long.
        made_here = {};
        EXPECT_EQ(test::java_env(), nullptr);
    }).join();
    EXPECT_THAT(standin::android_log(), testing::IsEmpty());
    EXPECT_THROW_TEXT(JNI_Env_Scope(nullptr), JNI_Exception, "Error getting env pointer from VM");
}

TEST_F(Jni, ALookupKeepsWhatCameBeforeTheFirstThingMissing) {
    JNI_Global_Ref integer;
    jfieldID maximum = nullptr;
    // The order matters: Integer comes before the missing class, so its reference and field are
    // filled in by the time the lookup fails.
    const std::vector<JNI_Class_Spec> classes{
        {.name = "java/lang/Integer", .destination = &integer, .static_fields = {{"MAX_VALUE", "I", &maximum}}},
        {.name = "no/such/Thing"},
    };
    EXPECT_THROW_TEXT(init_classes(vm, classes), JNI_Exception, "java.lang.NoClassDefFoundError: no/such/Thing");
    // The Java exception was cleared when it became a C++ one; otherwise the field could not be
    // read next.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(env->GetStaticIntField(integer.as_class(), maximum), 0x7FFFFFFF);
}

TEST_F(Jni, AFailureToMakeAnObjectIsLoggedAndLeftPending) {
    jobject object = nullptr;
    // Integer has no constructor without arguments, so this fails. The exception stays pending,
    // which lets the next line log its cause.
    initClassHelper(env, "java/lang/Integer", &object);
    log_java_exception(env, "Tag", "because");
    EXPECT_THAT(standin::android_log(),
                ElementsAre("E/ZV LIB: initClassHelper: failed to get java/lang/Integer constructor",
                            testing::StartsWith("E/Tag: because: java.lang.NoSuchMethodError")));

    initClassHelper(env, "java/lang/Object", &object);
    // A global reference stays valid after the native call that made it and may be used on other
    // threads.
    EXPECT_EQ(env->GetObjectRefType(object), JNIGlobalRefType);
}

TEST_F(Jni, ANativeStringDoublesUpToItsLimitAndMisuseRaisesInJava) {
    // Must come before the calls to BufferManager, whose native methods have no code until then.
    native_http::register_native_strings(vm);
    const jclass manager = env->FindClass("com/zentravox/native_http/BufferManager");
    // The kind is the JNIEnv member that fits the method's return type. Arguments are turned into
    // jlong because they pass through a variable argument list, where a plain int would not match
    // the J of the signature.
    const auto call = [env = env, manager](auto kind, const char* name, const char* signature, auto... arguments) {
        const jmethodID method = env->GetStaticMethodID(manager, name, signature);
        return (env->*kind)(manager, method, jlong{arguments}...);
    };
    // Grows the string once and gives the size of its new buffer. check_exception turns a Java
    // exception into a C++ one, so misuse leaves here as JNI_Exception.
    const auto grow = [&](jlong handle, jlong limit) {
        call(&JNIEnv::CallStaticVoidMethod, "growString", "(JJ)V", handle, limit);
        check_exception(env, "");
        const jobject buffer =
            call(&JNIEnv::CallStaticObjectMethod, "getNewBuffer", "(J)Ljava/nio/ByteBuffer;", handle);
        check_exception(env, "");
        return env->GetDirectBufferCapacity(buffer);
    };
    const jlong handle = call(&JNIEnv::CallStaticLongMethod, "createString", "(J)J", 2);
    check_exception(env, "");
    EXPECT_EQ(grow(handle, 1000), 4);
    // Doubling 4 would give 8, so the limit of 5 decides. Once the string has reached its limit,
    // growing again is an error, as the next line shows.
    EXPECT_EQ(grow(handle, 5), 5);
    EXPECT_THAT([&] { grow(handle, 5); }, ThrowsMessage<JNI_Exception>(HasSubstr("RuntimeException: error growing")));
    EXPECT_THAT([&] { grow(0, 5); }, ThrowsMessage<JNI_Exception>(HasSubstr("no string")));

    const jobject array = call(&JNIEnv::CallStaticObjectMethod, "toByteArray", "(J)[B", handle);
    check_exception(env, "");
    // The array has the full size of the string, although nothing was written to it.
    EXPECT_EQ(env->GetArrayLength(static_cast<jarray>(array)), 5);

    // An emptied string still has a buffer, of no bytes, and grows again from there.
    const jlong emptied = call(&JNIEnv::CallStaticLongMethod, "createString", "(J)J", 3);
    check_exception(env, "");
    call(&JNIEnv::CallStaticVoidMethod, "resizeString", "(JJ)V", emptied, 0);
    check_exception(env, "");
    const jobject nothing = call(&JNIEnv::CallStaticObjectMethod, "getNewBuffer", "(J)Ljava/nio/ByteBuffer;", emptied);
    check_exception(env, "");
    // Stops the test here if there is no buffer, because the next line needs one to ask for its
    // capacity.
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(env->GetDirectBufferCapacity(nothing), 0);
    // Twice nothing would stay nothing, so growth from an empty string starts at 1.
    EXPECT_EQ(grow(emptied, 10), 1);
    call(&JNIEnv::CallStaticVoidMethod, "destroyCxxString", "(J)V", emptied);
    check_exception(env, "");
    // A handle of 0 is accepted here and does nothing, unlike in growString, where it raises "no
    // string".
    call(&JNIEnv::CallStaticVoidMethod, "destroyCxxString", "(J)V", 0);
    EXPECT_FALSE(env->ExceptionCheck());
}

} // namespace
} // namespace com::zentravox::android_utils
