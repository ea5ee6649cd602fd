#pragma once

#include <string_view>

#include "common/threads/io_thread.hpp"
#include "http/native/client.hpp"
#include "http/revocation/revoke_list.hpp"

namespace com::zentravox::server {

/// The host and port of a setting such as "proxy:8080" or "[::1]:8080"; empty and 0 for any other text.
native_http::Proxy parseAddressSetting(std::string_view text);

/// That of the start parameter `http_proxy`.
native_http::Proxy proxySetting();

/// The list of revoked identity keys, with the thread that keeps it fresh.
class Revocation_Updates {
public:
    /// Starts the downloads, unless the address is empty.
    /// @throws boost::system::system_error if TLS cannot be set up.
    explicit Revocation_Updates(std::string_view service_url);
    ~Revocation_Updates();

private:
    Io_Thread m_io{"zvx revocation"};
    zentravox3::zv_common::Revoke_List m_list;
};

} // namespace com::zentravox::server
