/*
 * Replaces the network for tests of the connection pool and the HTTP client. The factory queues
 * each order until a test fills it, and a connection calls its completions before its methods
 * return. Everything therefore runs on the calling thread, and code under test may call back into
 * these objects while a call is still in progress.
 */
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "http/core/connection.hpp"

namespace com::zentravox::http {

/// Completes every step at once, and answers every request with an empty reply.
struct Fake_Connection final : HttpConnection {
    void set_idle_timeout_callback(std::function<void(HttpConnection*)> callback) override { on_idle = callback; }
    void async_connect(IO_Completion completion, const Options&) override {
        // A connection is busy from here until set_done is called with keep_alive.
        done_and_open = false;
        completion({});
    }
    void async_handshake(IO_Completion completion) override { completion({}); }
    void async_read_some(std::span<char> buffer, Read_Completion completion) override {
        // At most buffer.size() characters are copied, and each read starts again at the
        // beginning. A 204 reply has no body, so this head is all of it.
        completion(std::string_view("HTTP/1.1 204 Nothing\r\n\r\n").copy(buffer.data(), buffer.size()), {});
    }
    void async_write(std::string_view, IO_Completion completion) override { completion(write_result); }
    void async_shutdown(ShutdownType, IO_Completion completion) override { completion({}); }
    void cancel() override { done_and_open = false; }
    bool is_done_and_open() const override { return done_and_open; }
    std::uint32_t use_count() const override { return 2; }
    void set_done(bool keep_alive, std::uint32_t, std::uint32_t) override { done_and_open = keep_alive; }
    bool is_encrypted() const override { return false; }

    IOResult write_result;
    bool done_and_open = false;
    // Public so that a test can fire the timeout itself.
    std::function<void(HttpConnection*)> on_idle;
};

/// Makes a connection only when the test says so.
struct Fake_Factory final : HttpConnectionFactory {
    struct Immediate_Executor final : ExecutorInterface {
        void execute(std::function<void()> call) const override { call(); }
    };

    void createConnection(const Options&, const ConnectionIdentifier&, Completion completion) override {
        orders.push_back(std::move(completion));
    }
    std::shared_ptr<ExecutorInterface> get_executor_interface() const override { return executor; }
    void shutdown() override {}

    /// Fills the oldest order.
    std::weak_ptr<Fake_Connection> deliver(const IOResult& write_result = {}) {
        // The order leaves the queue before it is called, since the call may add another order.
        // With an empty queue, at() throws.
        const Completion order = std::move(orders.at(0));
        orders.pop_front();
        const auto connection = std::make_shared<Fake_Connection>();
        // This must be set first, because filling the order may run the request, and so the write,
        // straight away.
        connection->write_result = write_result;
        order(connection, {});
        // The local owner ends with this function, so the weak pointer has expired if nobody kept
        // the connection.
        return connection;
    }

    std::deque<Completion> orders;
    const std::shared_ptr<ExecutorInterface> executor = std::make_shared<Immediate_Executor>();
};

} // namespace com::zentravox::http
