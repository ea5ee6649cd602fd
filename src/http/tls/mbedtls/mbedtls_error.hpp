#pragma once

#include <boost/system/error_code.hpp>
#include <string>

namespace com::zentravox::http {

// Boost's categories have no virtual destructor, and are never deleted through their base.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/// The result codes of mbedtls, unchanged. They all have the one condition 0.
class mbedtls_error_category_t final : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "com::zentravox::http::mbedtls"; }
    std::string message(int value) const override;
    boost::system::error_condition default_error_condition(int value) const noexcept override;
    bool equivalent(const boost::system::error_code& code, int condition) const noexcept override;

    using error_category::equivalent;
    using error_category::message;
};

#pragma GCC diagnostic pop

const boost::system::error_category& mbedtls_error_catagory();
boost::system::error_code make_mbedtls_error_code(int result);

} // namespace com::zentravox::http
