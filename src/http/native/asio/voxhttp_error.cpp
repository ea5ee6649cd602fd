#include "http/native/asio/voxhttp_error.hpp"

#include "http/core/io_result.hpp"
#include "http/native/error.hpp"

namespace com::zentravox::native_http {
namespace {

using http::RequestResponseError;

class VoxHttp_Error_Category final : public std::error_category {
public:
    const char* name() const noexcept override { return "voxhttp"; }

    std::string message(int value) const override {
        return RequestResponseError_to_string(RequestResponseError{value});
    }

    std::error_condition default_error_condition(int value) const noexcept override {
        switch (RequestResponseError{value}) {
            case RequestResponseError::OK: return Condition::no_error;
            case RequestResponseError::CANCELED: return Condition::canceled;
            case RequestResponseError::SSL_ERROR: return Condition::ssl_error;
            default: return {value, *this};
        }
    }
};

} // namespace

const std::error_category& voxhttp_error_category() {
    static const VoxHttp_Error_Category category;
    return category;
}

} // namespace com::zentravox::native_http
