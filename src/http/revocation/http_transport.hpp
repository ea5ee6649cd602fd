#pragma once

#include <string>

#include "http/native/http_client.hpp"

namespace com::zentravox3::zv_common {

/// Carries the GET requests of a list's download.
class IRevocation_List_HTTP_Get_Data {
public:
    using Callback = zentravox::native_http::Http_Client::Callback;

    virtual ~IRevocation_List_HTTP_Get_Data() = default;

    /// False if the request is refused, and the callback will never run.
    virtual bool request(const std::string& url, Callback callback) = 0;
    virtual void cancel() = 0;
};

/// The transport on the library's request queue.
class Revocation_List_HTTP_Get_Data_Vox_Native_Http final : public IRevocation_List_HTTP_Get_Data {
public:
    /// @param proxy  An empty host means none.
    /// @throws boost::system::system_error if TLS cannot be set up.
    Revocation_List_HTTP_Get_Data_Vox_Native_Http(boost::asio::io_context& io,
                                                  const zentravox::native_http::Proxy& proxy);

    bool request(const std::string& url, Callback callback) override;
    void cancel() override;

private:
    zentravox::native_http::Http_Client m_client;
};

} // namespace com::zentravox3::zv_common
