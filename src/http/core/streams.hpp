#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <variant>

#include "http/core/executor_interface.hpp"
#include "http/core/io_result.hpp"
#include "http/core/request.hpp"
#include "http/core/response.hpp"

namespace com::zentravox::http {

class HttpProtocol;
class RequestStream;
class StreamedResponse;

/// Select the operations of HttpClient that stream a body.
struct StreamRequestTag {};
struct StreamResponseTag {};

using Response_Completion = std::function<void(const std::shared_ptr<Response>&)>;
using Request_Stream_Completion = std::function<void(const std::shared_ptr<RequestStream>&, const IOResult&)>;
using Streamed_Response_Completion = std::function<void(const std::shared_ptr<StreamedResponse>&)>;

/// What the caller waits for, and so the kind of request.
using Request_Completion = std::variant<Response_Completion, Request_Stream_Completion, Streamed_Response_Completion>;

/// Reports a failure in the form that the completion takes, with as much of @p reply as that form has room for.
void report_failure(const Request_Completion& completion, const std::shared_ptr<ExecutorInterface>& executor,
                    const IOResult& failure, Response reply = {});

/// A caller's hold on a running request. It keeps the request alive, and cancels it if dropped before it is detached.
///
/// Any thread may use a handle, but for one operation at a time; a buffer is lent until its operation completes.
class Stream_Handle {
public:
    Stream_Handle(const Stream_Handle&) = delete;
    Stream_Handle& operator=(const Stream_Handle&) = delete;

    void attach(std::shared_ptr<HttpProtocol> protocol);
    void detach(bool with_error);

protected:
    Stream_Handle(std::shared_ptr<ExecutorInterface> executor, bool detached_with_error);
    ~Stream_Handle();

    std::shared_ptr<HttpProtocol> m_protocol;
    const std::shared_ptr<ExecutorInterface> m_executor;
    bool m_detached_with_error;
};

/// The body of a request, written piece by piece to exactly the length that was announced.
class RequestStream : public Stream_Handle {
public:
    RequestStream(std::shared_ptr<HttpProtocol> protocol, std::shared_ptr<ExecutorInterface> executor);

    void write(Body_View data, IO_Completion completion);

    /// Each ends the body.
    void receive_response(Response_Completion completion);
    void receive_streamed_response(Streamed_Response_Completion completion);

private:
    void receive(Request_Completion completion);
    IOResult refusal() const;
};

/// A reply whose head is here and whose body is read piece by piece.
class StreamedResponse : public ResponseBase, public Stream_Handle {
public:
    StreamedResponse(ResponseBase head, std::shared_ptr<ExecutorInterface> executor, bool detached_with_error);

    /// Fills the buffer unless the body ends first. A successful read of no bytes is the end of the body.
    void read_from_body(std::span<std::byte> buffer, Read_Completion completion);
    void read_from_body(std::span<char> buffer, Read_Completion completion);
    void read_from_body(std::span<unsigned char> buffer, Read_Completion completion);
};

} // namespace com::zentravox::http
