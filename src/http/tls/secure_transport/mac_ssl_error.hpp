#pragma once

#include <boost/system/error_code.hpp>
#include <type_traits>

#include "base/apple/core_foundation.hpp"

namespace com::zentravox::http {

/// Every code of the category compares equal to this.
enum class Mac_Ssl_Error_Condition { tls_failure = 1 };

/// The status numbers of the Security framework, unchanged.
const boost::system::error_category& mac_ssl_error_catagory();
boost::system::error_condition make_error_condition(Mac_Ssl_Error_Condition condition);

/// The system's text for a status, or else its number.
CF_Handle<CFStringRef> OPStringForSecErrorCode(int status);

} // namespace com::zentravox::http

template <>
struct boost::system::is_error_condition_enum<com::zentravox::http::Mac_Ssl_Error_Condition> : std::true_type {};
