#pragma once

#include <system_error>

namespace com::zentravox::native_http {

/// The category of http::RequestResponseError.
const std::error_category& voxhttp_error_category();

} // namespace com::zentravox::native_http
