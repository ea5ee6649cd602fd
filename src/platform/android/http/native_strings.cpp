#include "platform/android/http/native_strings.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/android/jni/classes.hpp"

namespace com::zentravox::native_http {
namespace {

using namespace android_utils;

/// No Java array or buffer is longer.
constexpr jlong max_size = std::numeric_limits<jint>::max();

void raise(JNIEnv* env, const char* class_name, const std::string& message) {
    if (const jclass type = env->FindClass(class_name)) env->ThrowNew(type, message.c_str());
}

/// Runs the body of a native method. A failure becomes a Java exception, and the result zero.
template <class Body>
auto guarded(JNIEnv* env, const char* failure, Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        raise(env, "com/zentravox/native_http/BufferManager$BufferTooLargeException", failure);
    } catch (const std::exception& error) {
        raise(env, "java/lang/RuntimeException", failure + (": " + std::string(error.what())));
    }
    return decltype(body())();
}

std::string* string_of(jlong handle) {
    if (handle == 0) throw std::invalid_argument("no string");
    return reinterpret_cast<std::string*>(handle);
}

std::size_t size_from(jlong least, jlong size) {
    if (size < least || size > max_size) throw std::out_of_range("length out of range");
    return static_cast<std::size_t>(size);
}

jlong createString(JNIEnv* env, jclass, jlong length) {
    return guarded(env, "error allocating string",
                   [&] { return reinterpret_cast<jlong>(new std::string(size_from(1, length), '\0')); });
}

jobject getNewBuffer(JNIEnv* env, jclass, jlong handle) {
    return guarded(env, "error exposing string", [&] {
        std::string& string = *string_of(handle);
        return env->NewDirectByteBuffer(string.data(), std::ssize(string));
    });
}

void growString(JNIEnv* env, jclass, jlong handle, jlong limit) {
    guarded(env, "error growing string", [&] {
        std::string& string = *string_of(handle);
        string.resize(std::clamp<std::size_t>(2 * string.size(), 1, size_from(jlong{1} + std::ssize(string), limit)));
    });
}

void resizeString(JNIEnv* env, jclass, jlong handle, jlong length) {
    guarded(env, "error resizing string", [&] {
        try {
            string_of(handle)->resize(size_from(0, length));
        } catch (const std::bad_alloc& error) {
            throw std::runtime_error(error.what()); // The Java side does not declare the checked exception here.
        }
    });
}

jbyteArray toByteArray(JNIEnv* env, jclass, jlong handle) {
    return guarded(env, "error copying string", [&] {
        const std::unique_ptr<std::string> string(string_of(handle));
        const auto size = static_cast<jsize>(string->size());
        const jbyteArray array = env->NewByteArray(size);
        if (array) env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(string->data()));
        return array;
    });
}

void destroyCxxString(JNIEnv*, jclass, jlong handle) {
    if (handle != 0) delete string_of(handle);
}

jlong getMaxStringSize(JNIEnv*, jclass) {
    return max_size;
}

} // namespace

void register_native_strings(JavaVM* vm) {
    const std::array methods{
        native_method("createString", "(J)J", createString),
        native_method("getNewBuffer", "(J)Ljava/nio/ByteBuffer;", getNewBuffer),
        native_method("growString", "(JJ)V", growString),
        native_method("resizeString", "(JJ)V", resizeString),
        native_method("toByteArray", "(J)[B", toByteArray),
        native_method("destroyCxxString", "(J)V", destroyCxxString),
        native_method("getMaxStringSize", "()J", getMaxStringSize),
    };
    register_natives(vm, "com/zentravox/native_http/BufferManager", methods);
}

std::string take_native_string(jlong handle) {
    return handle == 0 ? std::string() : std::exchange(*string_of(handle), {});
}

} // namespace com::zentravox::native_http
