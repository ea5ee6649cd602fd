#include "http/revocation/http_transport.hpp"

#include <cstdint>
#include <utility>

namespace com::zentravox3::zv_common {
namespace {

constexpr std::uint32_t time_limit_seconds = 10;

/// A reply is held in memory before anything proves who sent it. This is room for almost two million keys.
constexpr std::uint64_t largest_reply = 64 * 1024 * 1024;

} // namespace

Revocation_List_HTTP_Get_Data_Vox_Native_Http::Revocation_List_HTTP_Get_Data_Vox_Native_Http(
    boost::asio::io_context& io, const zentravox::native_http::Proxy& proxy)
    : m_client(zentravox::native_http::Globals(), io, proxy, time_limit_seconds, largest_reply) {}

bool Revocation_List_HTTP_Get_Data_Vox_Native_Http::request(const std::string& url, Callback callback) {
    return m_client.get(url, {}, std::move(callback));
}

void Revocation_List_HTTP_Get_Data_Vox_Native_Http::cancel() {
    m_client.cancel_all_requests();
}

} // namespace com::zentravox3::zv_common
