#include "platform/android/http/android_error.hpp"

namespace com::zentravox::native_http {
namespace {

class Android_Error_Category final : public std::error_category {
public:
    using enum Android_Error;

    const char* name() const noexcept override { return "native_http_android"; }

    std::string message(int code) const override {
        switch (Android_Error{code}) {
            case no_error: return "No error";
            case resolving: return "Error resolving host name";
            case connecting: return "Error connecting";
            case connect_timeout: return "Timeout during connect";
            case io: return "I/O error";
            case timeout: return "Timeout";
            case canceled: return "Canceled";
            case too_large: return "Response too large";
            case ssl: return "SSL error";
            default: return "Unknown error";
        }
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        switch (Android_Error{code}) {
            case no_error: return Condition::no_error;
            case canceled: return Condition::canceled;
            case ssl: return Condition::ssl_error;
            default: return {code, *this};
        }
    }
};

} // namespace

const std::error_category& android_error_category() {
    static const Android_Error_Category category;
    return category;
}

} // namespace com::zentravox::native_http
