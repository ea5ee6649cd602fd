#include "platform/android/http/java_peer.hpp"

#include <array>

#include "base/scope_exit.hpp"
#include "platform/android/http/native_strings.hpp"
#include "platform/android/jni/classes.hpp"
#include "platform/android/jni/exceptions.hpp"

namespace com::zentravox::native_http {
namespace {

using namespace android_utils;

constexpr const char* peer_class_name = "com/zentravox/native_http/TransactionImplPeer";

JavaVM* vm_of(JNIEnv* env) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) throw JNI_Exception("Error getting JavaVM pointer");
    return vm;
}

jstring new_string(JNIEnv* env, const std::string& text) {
    return required(env, env->NewStringUTF(text.c_str()), "Error creating Java string");
}

jbyteArray new_bytes(JNIEnv* env, std::string_view bytes) {
    const auto size = static_cast<jsize>(bytes.size());
    const jbyteArray array = required(env, env->NewByteArray(size), "Error creating Java byte array");
    env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(bytes.data()));
    check_exception(env, "Error copying into Java byte array");
    return array;
}

jobject new_buffer(JNIEnv* env, std::string& body) {
    if (body.empty()) return nullptr;
    return required(env, env->NewDirectByteBuffer(body.data(), std::ssize(body)),
                    "Error creating buffer for request body");
}

} // namespace

Globals::Impl::Impl(JavaVM* vm) : m_vm(vm) {
    const std::array<JNI_Class_Spec, 2> classes{{
        {"java/util/HashMap",
         &m_map_class,
         {{"<init>", "()V", &m_map_constructor},
          {"put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;", &m_map_put}}},
        {peer_class_name,
         &m_peer_class,
         {{"<init>", "(JILjava/lang/String;Ljava/util/Map;[B[BLjava/nio/ByteBuffer;ZLjava/lang/String;IIJ)V",
           &m_peer_constructor},
          {"cancel", "()V", &m_peer_cancel}}},
    }};
    init_classes(vm, classes);
    register_completions(vm, peer_class_name);
    register_native_strings(vm);
}

Globals::Impl::Impl(JNIEnv* env) : Impl(vm_of(env)) {}

JNI_Global_Ref Globals::Impl::start(const Outgoing_Request& request, std::string& body, Outcome_Handler handler) {
    const JNI_Env_Scope scope(m_vm);
    const jlong handle = expect_completion(std::move(handler));
    Scope_Exit withdraw([handle] { forget_completion(handle); });
    const jobject peer = new_peer(scope.env(), handle, request, body);
    withdraw.release(); // Java is at work now, whatever else fails.
    return make_global_ref(peer, m_vm, scope.env());
}

void Globals::Impl::cancel(const JNI_Global_Ref& peer) {
    const JNI_Env_Scope scope(m_vm);
    scope->CallVoidMethod(peer.get(), m_peer_cancel);
    check_exception(scope.env(), "Error cancelling transaction");
}

jobject Globals::Impl::new_peer(JNIEnv* env, jlong handle, const Outgoing_Request& request, std::string& body) const {
    const Options& options = request.options;
    const jstring url = new_string(env, request.url.toString(true));
    const jbyteArray content_type = request.method == Method::get ? nullptr : new_bytes(env, request.content_type);
    const jobject buffer = new_buffer(env, body);
    const jobject headers = new_header_map(env, options.headers);
    const jbyteArray user_agent = options.user_agent.empty() ? nullptr : new_bytes(env, options.user_agent);
    const jstring proxy_host = options.proxy ? new_string(env, options.proxy->first) : nullptr;
    const jint proxy_port = options.proxy ? options.proxy->second : 0;

    const jobject peer =
        env->NewObject(m_peer_class.as_class(), m_peer_constructor, handle, static_cast<jint>(request.method), url,
                       headers, user_agent, content_type, buffer, jboolean{options.keep_alive}, proxy_host, proxy_port,
                       jint{options.max_request_time}, static_cast<jlong>(options.max_reply_size));
    return required(env, peer, "Error creating TransactionImplPeer");
}

jobject Globals::Impl::new_header_map(JNIEnv* env, const Headers& headers) const {
    const jobject map =
        required(env, env->NewObject(m_map_class.as_class(), m_map_constructor), "Error creating headers map");
    for (const auto& [name, value] : headers) {
        const JNI_Local_Ref key(env, new_bytes(env, name));
        const JNI_Local_Ref content(env, new_bytes(env, value));
        env->CallObjectMethod(map, m_map_put, key.get(), content.get());
        check_exception(env, "Error setting headers map entry");
    }
    return map;
}

} // namespace com::zentravox::native_http
