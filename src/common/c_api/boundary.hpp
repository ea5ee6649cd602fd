#pragma once

#include <exception>
#include <new>
#include <string_view>

#include "common/errors/error.hpp"
#include "log/log.hpp"

// What the frames of both libraries' exports are made of.

namespace com::zentravox::c_api {

/// Whether an export's arguments are acceptable.
struct Arguments {
    bool valid = true;
};

/// Pointers that must not be null, and conditions that must hold.
Arguments required(const auto&... conditions) {
    return {(static_cast<bool>(conditions) && ...)};
}

/// Runs a body that returns an `Error`, if its arguments are acceptable, and lets no exception out to the host.
unsigned guarded(const Log_Channel& logger, Arguments arguments, auto body) noexcept {
    try {
        return (arguments.valid ? body() : Error::invalid_parameter).code();
    } catch (const std::bad_alloc&) {
        return ERROR_out_of_memory;
    } catch (const std::exception& failure) {
        logger.error("library function failed: ", failure.what());
    } catch (...) {
        logger.error("library function failed");
    }
    return ERROR_undefined_error;
}

/// Gives the host a number.
template <class Result>
Error answer(const auto& value, Result* result) {
    *result = static_cast<Result>(value);
    return Error::ok;
}

inline std::string_view text_or(const char* text, std::string_view otherwise = "") {
    return text ? text : otherwise;
}

} // namespace com::zentravox::c_api
