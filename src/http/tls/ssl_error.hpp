#pragma once

#include <boost/system/error_code.hpp>
#include <cstdint>
#include <string>

namespace com::zentravox::http {

/// Failures of TLS in words that belong to no engine. In an error code they take the low 16 bits.
enum class Ssl_Error : std::uint16_t {
    out_of_memory = 200,
    certificate_check = 300, ///< Bits 16 to 23 of the code may hold the alert that the peer sent.
    low_level_read,
    low_level_write,
    size,
    high_level_read,
    high_level_write,
    host_name,
    state,
    sequence_detection = 310,
    replay_detection,
    confidentiality,
    memory_allocation,
    stream_orientation,
};

// Boost's categories have no virtual destructor, and are never deleted through their base.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/// Has three conditions: 200 for want of memory, 300 for every other known code, and 1 for the rest.
class ssl_error_category_t final : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "com::zentravox::http::ssl"; }
    std::string message(int value) const override;
    boost::system::error_condition default_error_condition(int value) const noexcept override;
    bool equivalent(const boost::system::error_code& code, int condition) const noexcept override;

    using error_category::equivalent;
    using error_category::message;
};

#pragma GCC diagnostic pop

const boost::system::error_category& ssl_error_catagory();
boost::system::error_code make_error_code(Ssl_Error error, std::uint8_t alert = 0);

/// As "bad_certificate (42)".
std::string ssl_alert_description_name(std::uint8_t alert);
std::string ssl_alert_level_name(std::uint8_t level);
std::string ssl_version_name(std::uint8_t major, std::uint8_t minor);

} // namespace com::zentravox::http
