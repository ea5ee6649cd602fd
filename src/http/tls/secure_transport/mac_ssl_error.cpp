#include "http/tls/secure_transport/mac_ssl_error.hpp"

namespace com::zentravox::http {
namespace {

// Boost's categories have no virtual destructor, and are never deleted through their base.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class mac_ssl_error_category_t final : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "com::zentravox::http::mac_ssl"; }
    std::string message(int status) const override { return to_utf8(OPStringForSecErrorCode(status).get()); }

    boost::system::error_condition default_error_condition(int) const noexcept override {
        return make_error_condition(Mac_Ssl_Error_Condition::tls_failure);
    }

    bool equivalent(const boost::system::error_code& code, int condition) const noexcept override {
        return code.category() == *this && default_error_condition(code.value()).value() == condition;
    }

    using error_category::equivalent;
    using error_category::message;
};

} // namespace

const boost::system::error_category& mac_ssl_error_catagory() {
    static const mac_ssl_error_category_t category;
    return category;
}

boost::system::error_condition make_error_condition(Mac_Ssl_Error_Condition condition) {
    return {static_cast<int>(condition), mac_ssl_error_catagory()};
}

CF_Handle<CFStringRef> OPStringForSecErrorCode(int status) {
    auto key = make_cf_string(std::to_string(status));
    const auto identifier = make_cf_string("com.apple.security");
    const auto table = make_cf_string("SecErrorMessages");
    const CFBundleRef bundle = key && identifier && table ? CFBundleGetBundleWithIdentifier(identifier.get()) : nullptr;
    if (!bundle) return key;
    return CF_Handle<CFStringRef>(CFBundleCopyLocalizedString(bundle, key.get(), key.get(), table.get()));
}

} // namespace com::zentravox::http
