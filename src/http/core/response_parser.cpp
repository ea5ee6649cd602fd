#include "http/core/response_parser.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "http/core/http_header.hpp"

namespace com::zentravox::http {
namespace {

using enum RequestResponseError;

// What a callback answers to the library.
constexpr int go_on = 0;
constexpr int skip_body = 1;
constexpr int give_up = -1;

constexpr auto unknown_length = std::numeric_limits<std::uint64_t>::max();

std::uint32_t positive_parameter(const HttpHeader& header, std::string_view name) {
    bool ok = false;
    return static_cast<std::uint32_t>(std::max(header.get_lower_param_value(name, ok), 0));
}

} // namespace

template <auto member, class... Data>
int Response_Parser::callback(http_parser* parser, Data... data) noexcept {
    try {
        return (static_cast<Response_Parser*>(parser->data)->*member)(data...);
    } catch (const std::exception&) {
        return give_up;
    }
}

Response_Parser::Response_Parser(Answer_To answer_to, Streamed_Body* streamed_body)
    : m_answer_to(answer_to), m_streamed_body(streamed_body) {
    begin_message();
}

IOResult Response_Parser::parse(std::string_view bytes) {
    static constexpr http_parser_settings settings = [] {
        http_parser_settings callbacks{};
        callbacks.on_status = callback<&Response_Parser::on_status>;
        callbacks.on_header_field = callback<&Response_Parser::on_header_field>;
        callbacks.on_header_value = callback<&Response_Parser::on_header_value>;
        callbacks.on_headers_complete = callback<&Response_Parser::on_headers_complete>;
        callbacks.on_body = callback<&Response_Parser::on_body>;
        callbacks.on_message_complete = callback<&Response_Parser::on_message_complete>;
        return callbacks;
    }();

    const bool stream_ended = bytes.empty();
    for (;;) {
        const std::size_t consumed = http_parser_execute(&m_parser, &settings, bytes.data(), bytes.size());
        bytes.remove_prefix(std::min(consumed, bytes.size()));
        if (!m_message_complete || !is_interim()) break;
        begin_message();
        if (bytes.empty()) break;
    }

    const IOResult result = verdict(!bytes.empty());
    if (result.ok() && stream_ended && !m_message_complete) return {IO_ERROR, "connection closed before the reply"};
    return result;
}

Keep_Alive Response_Parser::get_keep_alive_params() const {
    if (http_should_keep_alive(&m_parser) == 0) return {};
    const auto line = m_response.headers.find("keep-alive");
    const HttpHeader header(line == m_response.headers.end() ? std::string_view() : line->second);
    if (header.parse_error()) return {.allowed = true};
    return {
        .allowed = true, .timeout = positive_parameter(header, "timeout"), .max = positive_parameter(header, "max")};
}

void Response_Parser::begin_message() {
    http_parser_init(&m_parser, HTTP_RESPONSE);
    m_parser.data = this;
    m_response = {};
    m_headers_complete = false;
    m_message_complete = false;
}

bool Response_Parser::is_interim() const {
    const int status = m_response.status;
    return status >= HTTP_STATUS_CONTINUE && status < HTTP_STATUS_OK && status != HTTP_STATUS_SWITCHING_PROTOCOLS;
}

IOResult Response_Parser::verdict(bool bytes_left) const {
    const auto error = HTTP_PARSER_ERRNO(&m_parser);
    if (m_response.status == HTTP_STATUS_SWITCHING_PROTOCOLS) return {PROTOCOL_ERROR, "upgrade not supported"};
    if (error != HPE_OK && error != HPE_PAUSED) return {PROTOCOL_ERROR, http_errno_description(error)};
    if (bytes_left) return {PROTOCOL_ERROR, "junk after message"};
    return OK;
}

void Response_Parser::add_finished_header() {
    if (!std::exchange(m_header_has_value, false)) return;
    m_response.add_header(lower_case(m_header_field), m_header_value);
    m_header_field.clear();
    m_header_value.clear();
}

int Response_Parser::on_status(const char* data, std::size_t size) {
    m_status_text.append(data, size);
    return go_on;
}

int Response_Parser::on_header_field(const char* data, std::size_t size) {
    add_finished_header();
    m_header_field.append(data, size);
    return go_on;
}

int Response_Parser::on_header_value(const char* data, std::size_t size) {
    m_header_value.append(data, size);
    m_header_has_value = true;
    return go_on;
}

int Response_Parser::on_headers_complete() {
    m_response.set_response(static_cast<int>(m_parser.status_code), std::exchange(m_status_text, {}));
    add_finished_header();
    if (is_interim()) return skip_body;

    m_headers_complete = true;
    if (m_answer_to == Answer_To::tunnel_request && m_response.status == status_ok) return skip_body;
    if (!m_streamed_body && m_parser.content_length != unknown_length) {
        m_response.reserve_body_size(m_parser.content_length);
    }
    return go_on;
}

int Response_Parser::on_body(const char* data, std::size_t size) {
    if (m_streamed_body) {
        m_streamed_body->append({data, size});
    } else {
        m_response.append_body({data, size});
    }
    return go_on;
}

int Response_Parser::on_message_complete() {
    add_finished_header();
    m_message_complete = true;
    // Paused, the library leaves whatever follows unread and does not take it for another reply.
    http_parser_pause(&m_parser, 1);
    return go_on;
}

} // namespace com::zentravox::http
