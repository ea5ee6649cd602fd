#pragma once

#include <boost/system/error_code.hpp>
#include <chrono>
#include <memory>
#include <string_view>

#include "base/build_settings.hpp"
#include "http/native/client.hpp"
#include "http/revocation/revocation_source.hpp"

// All that a library's start-up needs for its periodic downloads:
//
//     Revoke_List list(io, make_revocation_source(io, proxy), on_result, period, longest_revocation_period);
//     list.check_cache_and_start_action();
namespace com::zentravox3::zv_common {

inline constexpr std::chrono::seconds longest_revocation_period = std::chrono::days(30);

/// The source of the revoked identity keys, verified against the built-in root key.
///
/// Without a service address it is null, which Revoke_List accepts, and no certificate store is loaded.
/// @throws boost::system::system_error if TLS cannot be set up.
std::unique_ptr<IGet_Revocation_List> make_revocation_source(
    boost::asio::io_context& io, const zentravox::native_http::Proxy& proxy = {},
    std::string_view service_url = zentravox::build_settings::revocation_url);

/// Whether such an exception's code says that no certificate store could be loaded.
bool is_missing_certificate_store(const boost::system::error_code& error);

} // namespace com::zentravox3::zv_common
