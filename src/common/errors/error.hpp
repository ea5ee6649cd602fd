#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <zentravox/errors.h>

namespace com::zentravox {

/// The outcome of an operation: one of the public error codes. `Error::name` is the header's `ERROR_name`.
///
/// It converts to true on failure, so that `if (auto error = step()) return error;` passes a failure on.
class Error {
public:
#define ZVX_DECLARE_ERROR(code, name, text) static const Error name;
    ZVX_ERROR_LIST(ZVX_DECLARE_ERROR)
#undef ZVX_DECLARE_ERROR

    /// Success.
    constexpr Error() = default;

    /// Wraps a code from a peer or from the host. It need not be a listed one.
    static constexpr Error from_code(std::uint32_t code) {
        return Error{code};
    }

    constexpr std::uint32_t code() const {
        return m_code;
    }

    /// The code's text, which lives as long as the program; "unknown error code" for a code that is not listed.
    const char* message() const;

    /// True for every code but 0, even for the two others that read "ok".
    constexpr explicit operator bool() const {
        return m_code != ERROR_ok;
    }

    friend constexpr bool operator==(Error, Error) = default;

private:
    constexpr explicit Error(std::uint32_t code) : m_code(code) {}

    std::uint32_t m_code = ERROR_ok;
};

#define ZVX_DEFINE_ERROR(code, name, text) inline constexpr Error Error::name{code};
ZVX_ERROR_LIST(ZVX_DEFINE_ERROR)
#undef ZVX_DEFINE_ERROR

/// Writes the text and the code, for diagnostics: `invalid parameter (0x0602)`.
std::ostream& operator<<(std::ostream& stream, Error error);

/// The text lookup for a bare code.
namespace CustomErrors {

std::string getGlobalErrorMsg(unsigned code);

/// The stored text itself, which must not be freed.
const char* getGlobalErrorMsg_c(unsigned code);

} // namespace CustomErrors

} // namespace com::zentravox
