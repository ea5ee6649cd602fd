#pragma once

#include <string>
#include <string_view>

#include "http/native/client.hpp"
#include "platform/android/http/completions.hpp"
#include "platform/android/jni/references.hpp"

namespace com::zentravox::native_http {

enum class Method : jint { get, post, put };

struct Outgoing_Request {
    Method method;
    const http::URL& url;
    const Options& options;
    std::string_view content_type{};
};

/// The application's class `TransactionImplPeer`, of which each object performs one request.
class Globals::Impl {
public:
    /// Looks the classes up and registers their native methods. These throw JNI_Exception, as the operations do.
    explicit Impl(JavaVM* vm);
    explicit Impl(JNIEnv* env);

    /// The handler runs at most once, perhaps before this returns. Until then it is kept alive, and so must the body
    /// be: Java reads it in place.
    android_utils::JNI_Global_Ref start(const Outgoing_Request& request, std::string& body, Outcome_Handler handler);

    void cancel(const android_utils::JNI_Global_Ref& peer);

private:
    jobject new_peer(JNIEnv* env, jlong handle, const Outgoing_Request& request, std::string& body) const;
    jobject new_header_map(JNIEnv* env, const Headers& headers) const;

    JavaVM* m_vm;
    android_utils::JNI_Global_Ref m_map_class;
    android_utils::JNI_Global_Ref m_peer_class;
    jmethodID m_map_constructor = nullptr;
    jmethodID m_map_put = nullptr;
    jmethodID m_peer_constructor = nullptr;
    jmethodID m_peer_cancel = nullptr;
};

} // namespace com::zentravox::native_http
