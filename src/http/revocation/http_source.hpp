#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "common/encryption/certificates/root_key.hpp"
#include "http/revocation/http_transport.hpp"
#include "http/revocation/revocation_source.hpp"

namespace com::zentravox3::zv_common {

/// Downloads a list, and accepts it only if it is signed by the holder of a website certificate for the URL's host
/// that derives from the root key.
class Get_Revocation_List_HTTP final : public IGet_Revocation_List {
public:
    /// The root key must outlive this object.
    Get_Revocation_List_HTTP(std::string url, std::unique_ptr<IRevocation_List_HTTP_Get_Data> transport,
                             const certificates::Root_Key& root_key,
                             const zentravox::Clock& clock = zentravox::Clock::steady());

    void get_list(Callback callback, std::chrono::seconds default_max_age) override;
    void cancel_current_request() override;

    /// @param signature, certificate  The values of their headers, in Base64.
    bool check_signature(std::string_view signature, std::string_view certificate, std::string_view body) const;

    static std::chrono::seconds get_max_age_from_cache_control(std::string_view cache_control,
                                                               std::chrono::seconds default_max_age);

private:
    /// Null unless the reply is a genuine list.
    std::shared_ptr<const Key_Set> read_keys(const zentravox::native_http::Http_Reply& reply) const;

    const std::string m_url;
    const std::unique_ptr<IRevocation_List_HTTP_Get_Data> m_transport;
    const certificates::Root_Key& m_root_key;
    const zentravox::Clock& m_clock;
};

} // namespace com::zentravox3::zv_common
