#include "common/errors/error.hpp"

#include <array>
#include <cstdio>
#include <ostream>

namespace com::zentravox {

const char* Error::message() const {
    switch (m_code) {
#define ZVX_ERROR_CASE(code, name, text) \
    case code: return text;
        ZVX_ERROR_LIST(ZVX_ERROR_CASE)
#undef ZVX_ERROR_CASE
        default: return unknown_error_code.message();
    }
}

std::ostream& operator<<(std::ostream& stream, Error error) {
    std::array<char, sizeof "0x00000000"> code{};
    std::snprintf(code.data(), code.size(), "0x%04x", error.code());
    return stream << error.message() << " (" << code.data() << ')';
}

std::string CustomErrors::getGlobalErrorMsg(unsigned code) {
    return getGlobalErrorMsg_c(code);
}

const char* CustomErrors::getGlobalErrorMsg_c(unsigned code) {
    return Error::from_code(code).message();
}

} // namespace com::zentravox
