#include "http/tls/mbedtls/mbedtls_error.hpp"

#include "crypto_backend/mbedtls/mbedtls_error.hpp"

namespace com::zentravox::http {

std::string mbedtls_error_category_t::message(int value) const {
    return zentravox3::voxnative_crypto::mbedtls_error_text(value);
}

boost::system::error_condition mbedtls_error_category_t::default_error_condition(int) const noexcept {
    return {0, *this};
}

bool mbedtls_error_category_t::equivalent(const boost::system::error_code& code, int condition) const noexcept {
    return code.category() == *this && condition == 0;
}

const boost::system::error_category& mbedtls_error_catagory() {
    static const mbedtls_error_category_t category;
    return category;
}

boost::system::error_code make_mbedtls_error_code(int result) {
    return {result, mbedtls_error_catagory()};
}

} // namespace com::zentravox::http
