#include "http/core/response.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox::http {

void ResponseBase::set_error(RequestResponseError code, std::string message) {
    error = code;
    error_message = std::move(message);
}

void ResponseBase::set_response(int code, std::string message) {
    status = code;
    status_message = std::move(message);
}

void ResponseBase::add_header(std::string name, std::string_view value) {
    const auto [header, is_new] = headers.try_emplace(std::move(name), value);
    if (!is_new) header->second.append(", ").append(value);
}

void Response::reserve_body_size(std::uint64_t size) {
    constexpr std::uint64_t largest_reservation = 1024 * 1024;
    body.reserve(std::min(size, largest_reservation));
}

} // namespace com::zentravox::http
