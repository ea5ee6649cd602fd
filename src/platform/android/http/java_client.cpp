// The transport of the Android build: the application's Java classes carry every request.

#include <android/log.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <mutex>

#include "platform/android/http/android_error.hpp"
#include "platform/android/http/java_peer.hpp"
#include "platform/android/jni/bootstrap.hpp"
#include "platform/android/jni/exceptions.hpp"

namespace com::zentravox::native_http {
namespace {

using namespace android_utils;

void log_failure(const std::exception& failure) {
    __android_log_write(ANDROID_LOG_ERROR, jni_log_tag, failure.what());
}

/// The way to a client's I/O context. It closes with the client, since Java may answer after the context has gone.
class Outbox {
public:
    explicit Outbox(boost::asio::io_context& io) : m_io(&io) {}

    void post(auto task) {
        const std::lock_guard lock(m_mutex);
        if (m_io) boost::asio::post(*m_io, std::move(task));
    }

    void close() {
        const std::lock_guard lock(m_mutex);
        m_io = nullptr;
    }

private:
    std::mutex m_mutex;
    boost::asio::io_context* m_io;
};

class Java_Transaction final : public Transaction::Impl, public std::enable_shared_from_this<Java_Transaction> {
public:
    Java_Transaction(Globals globals, std::shared_ptr<Outbox> outbox, std::string_view body, Completion completion)
        : m_java(std::move(globals.impl)),
          m_outbox(std::move(outbox)),
          m_body(body),
          m_completion(std::move(completion)) {}

    void start(const Outgoing_Request& request) {
        try {
            if (!m_java) throw JNI_Exception("The application's Java classes are not available");
            auto peer = m_java->start(request, m_body, std::bind_front(&Java_Transaction::end, shared_from_this()));
            const std::lock_guard lock(m_peer_mutex);
            if (!m_ended) m_peer = std::move(peer);
        } catch (const std::exception& failure) {
            end({make_error(Android_Error::unknown, failure.what())});
        }
    }

    void cancel() override {
        if (m_cancelled.exchange(true)) return;
        try {
            const std::lock_guard lock(m_peer_mutex);
            if (m_peer.get()) m_java->cancel(m_peer);
        } catch (const JNI_Exception& failure) {
            log_failure(failure);
            end({make_error(Android_Error::unknown, failure.what())});
        }
    }

private:
    void end(Outcome outcome) {
        if (m_ended.exchange(true)) return;
        m_outbox->post([self = shared_from_this(), outcome = std::move(outcome)]() mutable { self->finish(outcome); });
    }

    void finish(Outcome& outcome) {
        std::exchange(m_completion, nullptr)(outcome.error, outcome.response ? &*outcome.response : nullptr);
        const std::lock_guard lock(m_peer_mutex);
        m_peer = {};
    }

    const std::shared_ptr<Globals::Impl> m_java;
    const std::shared_ptr<Outbox> m_outbox;
    std::string m_body;
    Completion m_completion;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_ended = false;

    std::mutex m_peer_mutex;
    JNI_Global_Ref m_peer;
};

} // namespace

/// Without the Java side the library still runs; only its requests fail.
Globals::Globals() {
    try {
        impl = std::make_shared<Impl>(java_vm());
    } catch (const JNI_Exception& failure) {
        log_failure(failure);
    }
}

class Client::Impl {
public:
    Impl(Globals globals, boost::asio::io_context& io)
        : m_globals(std::move(globals)), m_outbox(std::make_shared<Outbox>(io)) {}
    ~Impl() { m_outbox->close(); }

    Transaction start(const Outgoing_Request& request, std::string_view body, Completion completion) {
        auto transaction = std::make_shared<Java_Transaction>(m_globals, m_outbox, body, std::move(completion));
        transaction->start(request);
        return Transaction(std::move(transaction));
    }

private:
    const Globals m_globals;
    const std::shared_ptr<Outbox> m_outbox;
};

Client::Client(const Globals& globals, boost::asio::io_context& io) : m_impl(std::make_unique<Impl>(globals, io)) {}

Client::~Client() = default;

Transaction Client::get(const http::URL& url, const Options& options, Completion completion) {
    return m_impl->start({Method::get, url, options}, {}, std::move(completion));
}

Transaction Client::post(const http::URL& url, const Options& options, const std::string& content_type,
                         std::string_view body, Completion completion) {
    return m_impl->start({Method::post, url, options, content_type}, body, std::move(completion));
}

Transaction Client::put(const http::URL& url, const Options& options, const std::string& content_type,
                        std::string_view body, Completion completion) {
    return m_impl->start({Method::put, url, options, content_type}, body, std::move(completion));
}

} // namespace com::zentravox::native_http
