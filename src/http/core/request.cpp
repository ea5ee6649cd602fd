#include "http/core/request.hpp"

namespace com::zentravox::http {
namespace {

constexpr std::string_view line_end = "\r\n";

void add_header(std::string& head, std::string_view name, std::string_view value) {
    head.append(name).append(": ").append(value).append(line_end);
}

std::string begin_head(std::string_view method, std::string_view target, const URL& url, const Options& options) {
    std::string head(method);
    head.append(" ").append(target).append(" HTTP/1.1").append(line_end);
    add_header(head, "Host", url.host);
    if (!options.user_agent.empty()) add_header(head, "User-Agent", options.user_agent);
    return head;
}

std::string request_target(const URL& url, const Options& options) {
    const bool read_by_proxy = options.uses_proxy() && url.scheme != URL::Scheme::https;
    std::string target = read_by_proxy ? url.toString(false) : url.path;
    if (target.empty()) target += '/';
    if (!url.query.empty()) target += '?' + url.query;
    return target;
}

} // namespace

std::string compose_request_head(std::string_view method, const Request& request, const Options& options,
                                 std::string_view content_type, std::uint64_t body_length) {
    std::string head = begin_head(method, request_target(request.url, options), request.url, options);
    add_header(head, "Connection", options.keep_alive ? "keep-alive" : "close");
    for (const auto& [name, value] : request.headers) add_header(head, name, value);
    if (body_length != 0 || method == "POST" || method == "PUT") {
        add_header(head, "Content-Type", content_type);
        add_header(head, "Content-Length", std::to_string(body_length));
    }
    return head.append(line_end);
}

std::string compose_tunnel_request(const URL& url, const Options& options) {
    return begin_head("CONNECT", url.host + ':' + std::to_string(url.port), url, options).append(line_end);
}

} // namespace com::zentravox::http
