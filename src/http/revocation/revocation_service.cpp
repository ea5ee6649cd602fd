#include "http/revocation/revocation_service.hpp"

#include <string>

#include "http/revocation/http_source.hpp"

namespace com::zentravox3::zv_common {

std::unique_ptr<IGet_Revocation_List> make_revocation_source(boost::asio::io_context& io,
                                                             const zentravox::native_http::Proxy& proxy,
                                                             std::string_view service_url) {
    if (service_url.empty()) return nullptr;
    if (service_url.ends_with('/')) service_url.remove_suffix(1);
    return std::make_unique<Get_Revocation_List_HTTP>(
        std::string(service_url) + "/revocation-myzentravoxid",
        std::make_unique<Revocation_List_HTTP_Get_Data_Vox_Native_Http>(io, proxy),
        certificates::get_zentravox_root_key());
}

bool is_missing_certificate_store(const boost::system::error_code& error) {
    // By name and number, because a product may link another TLS engine, or none.
    constexpr int file_io_error = -0x2900;
    return error.category().name() == std::string_view("com::zentravox::http::mbedtls") &&
           error.value() == file_io_error;
}

} // namespace com::zentravox3::zv_common
