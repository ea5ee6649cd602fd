#include "platform/android/opensl/output_properties.hpp"

#include <cstdlib>

#include "platform/android/jni/exceptions.hpp"
#include "platform/android/jni/references.hpp"
#include "platform/android/opensl/sl_calls.hpp"

namespace com::zentravox::audio::opensl {
namespace {

using namespace android_utils;

constexpr Output_Properties without_java{48000, 0};
constexpr Output_Properties without_answer{44100, 256};

void log_presence(bool present, const char* if_present, const char* if_absent) {
    log(present ? ANDROID_LOG_DEBUG : ANDROID_LOG_ERROR, present ? if_present : if_absent);
}

jint call_static(JNIEnv* env, jclass type, const char* name) {
    const jint answer = env->CallStaticIntMethod(type, required(env, env->GetStaticMethodID(type, name, "()I"), name));
    check_exception(env, name);
    return answer;
}

Output_Properties ask_audio_system(JNIEnv* env) {
    try {
        const jclass system = required(env, env->FindClass("android/media/AudioSystem"), "");
        const jint rate = call_static(env, system, "getPrimaryOutputSamplingRate");
        __android_log_print(ANDROID_LOG_INFO, log_tag, "Preferred Sample Rate: %i\n", rate);
        const jint frames = call_static(env, system, "getPrimaryOutputFrameCount");
        __android_log_print(ANDROID_LOG_INFO, log_tag, "Preferred Frame Count: %i\n", frames);
        return {rate < 0 ? without_answer.sample_rate : rate, static_cast<std::size_t>(std::llabs(frames))};
    } catch (const JNI_Exception&) {
        log(ANDROID_LOG_INFO, "Setting default values.\n");
        return without_answer;
    }
}

} // namespace

Output_Properties query_output_properties(JavaVM* vm, jobject context) {
    log_presence(vm != nullptr, "Have java vm.\n", "Don't have java vm.\n");
    log_presence(context != nullptr, "Have context.\n", "Don't have context.\n");
    if (!vm || !context) return without_java;
    try {
        return ask_audio_system(JNI_Env_Scope(vm).env());
    } catch (const JNI_Exception&) {
        log(ANDROID_LOG_ERROR, "callback_handler: failed to attach current thread.\n");
        return without_java;
    }
}

} // namespace com::zentravox::audio::opensl
