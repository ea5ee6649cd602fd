#include "platform/android/http/completions.hpp"

#include <array>
#include <boost/algorithm/string/case_conv.hpp>
#include <locale>
#include <map>
#include <mutex>

#include "platform/android/http/android_error.hpp"
#include "platform/android/http/native_strings.hpp"
#include "platform/android/jni/classes.hpp"
#include "platform/android/jni/exceptions.hpp"

namespace com::zentravox::native_http {
namespace {

using namespace android_utils;

struct Expected {
    std::mutex mutex;
    std::map<jlong, Outcome_Handler> handlers;
    jlong last_handle = 0;
};

/// Never destroyed, because Java threads go on while the process exits.
Expected& expected = *new Expected;

Outcome_Handler take_handler(jlong handle) {
    const std::lock_guard lock(expected.mutex);
    auto entry = expected.handlers.extract(handle);
    return entry ? std::move(entry.mapped()) : nullptr;
}

std::string read_bytes(JNIEnv* env, jbyteArray array) {
    if (!array) return {};
    std::string bytes(env->GetArrayLength(array), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    check_exception(env, "Error copying from Java byte array");
    return bytes;
}

std::string read_element(JNIEnv* env, jobjectArray array, jsize index, const char* failure) {
    const JNI_Local_Ref element(env, required(env, env->GetObjectArrayElement(array, index), failure));
    return read_bytes(env, static_cast<jbyteArray>(element.get()));
}

Headers read_headers(JNIEnv* env, jobjectArray names_and_values) {
    Headers headers;
    for (jsize i = 0; i < env->GetArrayLength(names_and_values); i += 2) {
        std::string name = read_element(env, names_and_values, i, "Error accessing response header key");
        boost::algorithm::to_lower(name, std::locale::classic());
        const std::string value = read_element(env, names_and_values, i + 1, "Error accessing response header value");
        if (const auto [entry, is_new] = headers.emplace(name, value); !is_new) entry->second += ", " + value;
    }
    return headers;
}

Error read_error(JNIEnv* env, jint code, jbyteArray message) {
    return make_error(Android_Error{code}, read_bytes(env, message));
}

void complete(jlong handle, auto read_outcome) {
    const Outcome_Handler handler = take_handler(handle);
    if (!handler) return;
    try {
        handler(read_outcome());
    } catch (const std::exception& failure) {
        handler({make_error(Android_Error::unknown, failure.what())});
    }
}

void complete_without_response(JNIEnv* env, jclass, jlong handle, jint code, jbyteArray message) {
    complete(handle, [&] { return Outcome{read_error(env, code, message)}; });
}

void complete_with_response(JNIEnv* env, jclass, jlong handle, jint code, jbyteArray message, jint status,
                            jbyteArray status_message, jobjectArray headers, jlong body) {
    complete(handle, [&] {
        if (!status_message || !headers) throw JNI_Exception("The status message and the headers must not be null");
        return Outcome{read_error(env, code, message),
                       Response{static_cast<std::uint32_t>(status), read_bytes(env, status_message),
                                read_headers(env, headers), take_native_string(body)}};
    });
}

} // namespace

void register_completions(JavaVM* vm, const char* class_name) {
    const std::array methods{
        native_method("callCompletion", "(JI[BI[B[[BJ)V", complete_with_response),
        native_method("callCompletion", "(JI[B)V", complete_without_response),
    };
    register_natives(vm, class_name, methods);
}

jlong expect_completion(Outcome_Handler handler) {
    const std::lock_guard lock(expected.mutex);
    expected.handlers.emplace(++expected.last_handle, std::move(handler));
    return expected.last_handle;
}

void forget_completion(jlong handle) {
    take_handler(handle);
}

} // namespace com::zentravox::native_http
