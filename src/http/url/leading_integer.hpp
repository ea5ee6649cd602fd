#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace com::zentravox::http {

/// The decimal number that a text begins with, after white space and a sign; nothing if there is none that fits.
inline std::optional<int> leading_integer(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace com::zentravox::http
