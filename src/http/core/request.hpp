#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "http/core/options.hpp"
#include "http/url/url.hpp"

namespace com::zentravox::http {

struct Request {
    explicit Request(URL address) : url(std::move(address)) {}

    std::map<std::string, std::string> headers; ///< Sent in this order, unchecked.
    URL url;
};

/// Bytes to send, in whichever form the caller has them.
struct Body_View {
    Body_View() = default;
    Body_View(const std::convertible_to<std::string_view> auto& text) : bytes(text) {}
    Body_View(std::span<const std::byte> data) : bytes(reinterpret_cast<const char*>(data.data()), data.size()) {}
    Body_View(std::span<const unsigned char> data) : Body_View(std::as_bytes(data)) {}

    std::string_view bytes;
};

/// The request line and the header lines, with the empty line that ends them.
std::string compose_request_head(std::string_view method, const Request& request, const Options& options,
                                 std::string_view content_type, std::uint64_t body_length);

/// The request that asks a proxy for a tunnel to the URL's host.
std::string compose_tunnel_request(const URL& url, const Options& options);

} // namespace com::zentravox::http
