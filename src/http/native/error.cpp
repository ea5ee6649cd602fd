#include "http/native/error.hpp"

namespace com::zentravox::native_http {
namespace {

class Native_Http_Error_Category final : public std::error_category {
public:
    const char* name() const noexcept override { return "native_http"; }

    std::string message(int value) const override {
        switch (Condition{value}) {
            case Condition::no_error: return "No error";
            case Condition::canceled: return "Canceled";
            case Condition::ssl_error: return "SSL error";
        }
        return "Unknown error";
    }
};

} // namespace

const std::error_category& native_http_error_category() {
    static const Native_Http_Error_Category category;
    return category;
}

std::error_condition make_error_condition(Condition condition) {
    return {static_cast<int>(condition), native_http_error_category()};
}

std::string Error::to_string() const {
    return message.empty() ? code.message() : code.message() + ": " + message;
}

} // namespace com::zentravox::native_http
