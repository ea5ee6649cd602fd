#pragma once

#include <http_parser.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "http/core/io_result.hpp"
#include "http/core/response.hpp"
#include "http/core/streamed_body.hpp"

namespace com::zentravox::http {

/// What a reply allows for the further use of its connection. A limit that it does not name is 0.
struct Keep_Alive {
    bool allowed = false;
    std::uint32_t timeout = 0; ///< Seconds.
    std::uint32_t max = 0;     ///< Requests.

    bool operator==(const Keep_Alive&) const = default;
};

/// Turns the bytes of one reply, cut anywhere, into a Response. Interim replies (1xx) are skipped.
class Response_Parser {
public:
    /// A proxy that grants a tunnel sends no body, whatever its headers say.
    enum class Answer_To { request, tunnel_request };

    /// @param streamed_body  Takes the body in place of the Response, if given.
    explicit Response_Parser(Answer_To answer_to = Answer_To::request, Streamed_Body* streamed_body = nullptr);
    Response_Parser(const Response_Parser&) = delete;
    Response_Parser& operator=(const Response_Parser&) = delete;

    /// No bytes mean that the stream has ended. Not to be called after a failure or the end of the message.
    IOResult parse(std::string_view bytes);

    bool headers_complete() const { return m_headers_complete; }
    bool message_complete() const { return m_message_complete; }
    Response& response() { return m_response; }

    Keep_Alive get_keep_alive_params() const;

private:
    /// Lets the C library call a member function, and keeps exceptions out of it.
    template <auto member, class... Data>
    static int callback(http_parser* parser, Data... data) noexcept;

    void begin_message();
    bool is_interim() const;
    IOResult verdict(bool bytes_left) const;
    void add_finished_header();

    int on_status(const char* data, std::size_t size);
    int on_header_field(const char* data, std::size_t size);
    int on_header_value(const char* data, std::size_t size);
    int on_headers_complete();
    int on_body(const char* data, std::size_t size);
    int on_message_complete();

    const Answer_To m_answer_to;
    Streamed_Body* const m_streamed_body;
    http_parser m_parser{};
    Response m_response;
    std::string m_status_text;
    std::string m_header_field;
    std::string m_header_value;
    bool m_header_has_value = false;
    bool m_headers_complete = false;
    bool m_message_complete = false;
};

} // namespace com::zentravox::http
