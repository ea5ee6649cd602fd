/*
 * Carries a TCP connection through resolving, connecting, reading and writing as a chain of queued
 * steps. async_connect() checks the state, asks the resolver and tries the addresses one by one.
 * start() queues each socket step, and the handlers from finishing() judge its outcome, where a
 * final state wins over the step's own error. Handlers hold the connection weakly, so a step that
 * ends after the connection is gone reports CANCELED.
 */
#include "http/transport/socket_connection.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <stdexcept>
#include <utility>

namespace com::zentravox::http {

namespace asio = boost::asio;
using boost::system::error_code;
using enum RequestResponseError;

BoostHttpConnectionSock::BoostHttpConnectionSock(asio::io_context& io, std::shared_ptr<const Tls_Context> tls_context,
                                                 Options options, ConnectionIdentifier identifier,
                                                 std::weak_ptr<BoostResolver> resolver)
    : BoostHttpConnectionBase(io, std::move(options), std::move(identifier)),
      m_resolver(std::move(resolver)),
      m_stream(std::make_shared<ssl_stream>(io, std::move(tls_context))) {}

BoostHttpConnectionSock::~BoostHttpConnectionSock() {
    // The queued close owns a reference to the stream, so the stream outlives this object until
    // the close has run.
    close();
}

void BoostHttpConnectionSock::async_connect(IO_Completion completion, const Options& options) {
    const std::lock_guard lock(m_mutex);
    // Posting keeps the completion from running inside this call and under m_mutex.
    if (const auto error = state_to_RequestResponseError(); error != OK) return post(std::move(completion), error);
    m_options = options;
    // A connection that is still open after its last use is taken again with the new options,
    // without resolving or connecting.
    if (m_state == State::done_and_open) {
        start_use();
        return post(std::move(completion), OK);
    }
    if (m_state != State::not_connected) throw std::runtime_error("invalid state");

    const auto resolver = m_resolver.lock();
    if (!resolver) return post(std::move(completion), CANCELED);
    start_connecting();
    resolver->resolve(m_options, m_identifier,
                      [weak = weak_self(), completion = std::move(completion)](const IOResult& result, Endpoints list) {
                          const auto self = weak.lock();
                          // Without a connection there is no stream left to post to, so the
                          // completion runs directly in the resolver's callback.
                          if (!self || result.error == CANCELED) return completion(CANCELED);
                          self->on_resolved(result, std::move(list), completion);
                      });
}

void BoostHttpConnectionSock::on_resolved(const IOResult& result, Endpoints endpoints, IO_Completion completion) {
    if (result.ok() && !endpoints.empty()) return connect_to_first_of(std::move(endpoints), completion);
    const IOResult failure = result.ok() ? IOResult(RESOLVE_ERROR, "no address of the wanted family") : result;
    // Going through start() delivers the failure on the stream's executor, and lets a final state
    // that was set meanwhile replace it.
    start(completion, [completion, failure](ssl_stream&) { completion(failure); });
}

// Asio's own loop takes a socket that cannot be opened, such as one for IPv6 where that is off, for a cancellation.
void BoostHttpConnectionSock::connect_to_first_of(Endpoints endpoints, const IO_Completion& completion) {
    // The list must not be empty, which on_resolved() ensures. With addresses A, B and C, a
    // CONNECT_ERROR on A leads to a call with B and C, and then to one with C alone. Any other
    // result, such as CANCELED, ends the series at once.
    auto after_attempt = [weak = weak_self(), others = Endpoints(endpoints.begin() + 1, endpoints.end()),
                          completion](const IOResult& result) {
        const auto self = weak.lock();
        if (!self || result.error != CONNECT_ERROR || others.empty()) return completion(result);
        self->connect_to_first_of(others, completion);
    };
    // finishing() calls the inner lambda only while it holds a strong reference to the connection,
    // which is why a bare this is enough there. The stream needs its own reference, since
    // finishing() does not keep it.
    auto on_connected = [keep_alive = m_stream, finish = finishing(std::move(after_attempt), CONNECT_ERROR, [this] {
                                                    start_use();
                                                })](const error_code& error) { finish(error); };
    start(completion, [endpoint = endpoints.front(), on_connected = std::move(on_connected)](ssl_stream& stream) {
        // Asio opens a closed socket for the protocol of the endpoint it connects to, so closing
        // first lets an IPv4 address follow an IPv6 one.
        stream.close();
        stream.lowest_layer().async_connect(endpoint, on_connected);
    });
}

void BoostHttpConnectionSock::async_read_some(std::span<char> buffer, Read_Completion completion) {
    std::unique_lock lock(m_mutex);
    const auto room = asio::buffer(buffer.data(), allow_read(buffer.size()));
    // start() locks m_mutex itself, so the lock has to be released before that call.
    lock.unlock();

    auto on_read = [weak = weak_self(), keep_alive = m_stream, completion](const error_code& error, std::size_t count) {
        const auto self = weak.lock();
        const IOResult result = self ? self->on_read_some(error, count) : CANCELED;
        // A failed read reports no bytes, whatever count the stream gave.
        completion(result.ok() ? count : 0, result);
    };
    // Binding a count of 0 gives the completion the shape that start() expects. It may be moved
    // from here because on_read already holds a copy.
    start(std::bind_front(std::move(completion), 0),
          [room, encrypted = is_encrypted(), on_read = std::move(on_read)](ssl_stream& stream) {
              if (encrypted) return stream.async_read_some(room, on_read);
              stream.lowest_layer().async_read_some(room, on_read);
          });
}

IOResult BoostHttpConnectionSock::on_read_some(const error_code& error, std::size_t count) {
    const std::lock_guard lock(m_mutex);
    if (const auto state_error = state_to_RequestResponseError(); state_error != OK) return state_error;
    if (error == asio::error::operation_aborted) return CANCELED;
    // The end of the stream is no error: with a count of 0 the caller gets OK and no bytes.
    if (error && error != asio::error::eof) return {IO_ERROR, error.message()};
    m_bytes_read += count;
    return OK;
}

void BoostHttpConnectionSock::async_write(std::string_view data, IO_Completion completion) {
    // The text is not copied, so the caller must keep it unchanged until the completion runs.
    auto on_write = [keep_alive = m_stream, finish = finishing(completion, IO_ERROR)](const error_code& error,
                                                                                      std::size_t) { finish(error); };
    start(completion, [data, encrypted = is_encrypted(), on_write = std::move(on_write)](ssl_stream& stream) {
        // Unlike async_read_some(), async_write() goes on until all bytes are written or an error
        // occurs.
        if (encrypted) return asio::async_write(stream, asio::buffer(data), on_write);
        asio::async_write(stream.lowest_layer(), asio::buffer(data), on_write);
    });
}

void BoostHttpConnectionSock::cancel() {
    const std::lock_guard lock(m_mutex);
    // The state is set before the close is queued, so the handlers that the close aborts already
    // find it.
    set_canceled();
    close();
}

void BoostHttpConnectionSock::close() {
    asio::post(m_stream->get_executor(), [stream = m_stream] { stream->close(); });
}

void BoostHttpConnectionSock::start(const IO_Completion& completion, std::function<void(ssl_stream&)> operation) {
    // Queued under the lock, so that the close of a later cancel() comes after the operation and aborts it.
    const std::lock_guard lock(m_mutex);
    if (const auto error = state_to_RequestResponseError(); error != OK) return post(completion, error);
    // The queued operation keeps the stream but not the connection, so it must capture the values
    // it needs instead of using this.
    asio::post(m_stream->get_executor(), [stream = m_stream, operation = std::move(operation)] { operation(*stream); });
}

ssl_stream::Handler BoostHttpConnectionSock::finishing(IO_Completion completion, RequestResponseError failure,
                                                       std::function<void()> on_success) {
    auto judge = [weak = weak_self(), failure,
                  on_success = std::move(on_success)](const error_code& error) -> IOResult {
        const auto self = weak.lock();
        if (!self || error == asio::error::operation_aborted) return CANCELED;
        const std::lock_guard lock(self->m_mutex);
        // A step that succeeded after the state became final still reports the state's error, and
        // on_success is left out.
        if (const auto state_error = self->state_to_RequestResponseError(); state_error != OK) return state_error;
        if (error) return {failure, error.message()};
        if (on_success) on_success();
        return OK;
    };
    return [judge = std::move(judge), completion = std::move(completion)](const error_code& error) {
        // judge() has released m_mutex and its reference to the connection by the time the
        // completion runs, so the completion can start the next step.
        completion(judge(error));
    };
}

std::weak_ptr<BoostHttpConnectionSock> BoostHttpConnectionSock::weak_self() {
    // shared_from_this() needs a shared_ptr that already owns the object, so this cannot be used
    // in the constructor or the destructor.
    return std::static_pointer_cast<BoostHttpConnectionSock>(shared_from_this());
}

void BoostHttpConnectionSock::post(IO_Completion completion, IOResult result) {
    asio::post(m_stream->get_executor(), std::bind_front(std::move(completion), std::move(result)));
}

} // namespace com::zentravox::http
