#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "http/core/connection_lease.hpp"
#include "http/core/response_parser.hpp"
#include "http/core/streamed_body.hpp"
#include "http/core/streams.hpp"
#include "http/url/url.hpp"

namespace com::zentravox::http {

/// Runs one HTTP/1.1 request: get a connection, connect, tunnel, shake hands, write, read, give the connection back.
///
/// The object lives as long as one of its steps is pending or a stream handle holds it. One step runs at a time; only
/// cancel() may come from elsewhere meanwhile. Every completion handed to it must already be wrapped by the executor.
class HttpProtocol : public std::enable_shared_from_this<HttpProtocol> {
public:
    /// @param request_data     The head, and the body unless it is streamed.
    /// @param streamed_length  The number of bytes that a RequestStream is to write.
    HttpProtocol(std::string request_data, URL url, Options options, std::uint64_t streamed_length,
                 Request_Completion completion, std::shared_ptr<ExecutorInterface> executor,
                 std::weak_ptr<HttpConnectionPool> pool);

    void start(bool force_new);
    void cancel();

    void write_to_request(std::string_view data, IO_Completion completion);
    /// Ends a streamed request; the completion's kind says whether the reply is buffered or streamed.
    void receive_response(Request_Completion completion);
    void read_from_response_body(std::span<std::byte> buffer, Read_Completion completion);

private:
    static constexpr std::size_t read_size = 8192;

    /// The completion that takes the given step next, unless the one before it failed.
    IO_Completion then(void (HttpProtocol::*step)());
    /// Whether to go on. If not, the failure has been reported.
    bool check_result_error(const IOResult& result);
    void fail(const IOResult& failure, Response reply = {});

    template <class Kind>
    bool waits_for() const {
        return std::holds_alternative<Kind>(m_completion);
    }

    void on_connection_retrieved(const std::shared_ptr<HttpConnectionInfo>& info, const IOResult& result);
    void on_connection_connected();
    void start_handshake();
    void on_connection_handshook();
    void write_head(std::string_view head);
    void on_request_header_written(const IOResult& result);
    void finish_request();
    void read_some_of_response();
    void on_some_of_response_read();
    void finish_transaction();
    void maybe_recycle_connection();

    void start_proxy_connect();
    void proxy_connect_finish();

    /// Reads from the connection once and parses what came.
    void read_and_parse(IO_Completion completion);

    void hand_out_request_stream();
    void hand_out_streamed_response();
    /// The result that counts for a step of a stream; on a failure its handle is detached.
    IOResult judge_stream_step(const IOResult& result);
    void detach_stream(bool with_error);
    void read_from_response_body_loop(const IOResult& last_result, Read_Completion completion);
    void finish_streamed_response();

    const std::string m_request_data;
    const URL m_url;
    const Options m_options;
    const std::shared_ptr<ExecutorInterface> m_executor;
    const std::weak_ptr<HttpConnectionPool> m_pool;
    Request_Completion m_completion;
    Connection_Lease m_lease;

    std::string m_tunnel_request;
    bool m_proxy_connect = false; ///< What is being written or read belongs to the tunnel request.

    std::array<char, read_size> m_read_buffer;
    std::optional<Response_Parser> m_parser;

    std::uint64_t m_request_bytes_left;
    std::weak_ptr<Stream_Handle> m_stream; ///< The handle that the caller has now.
    std::weak_ptr<StreamedResponse> m_streamed_response_ref;
    Streamed_Body m_streamed_body;
};

} // namespace com::zentravox::http
