#pragma once

#include <array>

#include "common/properties/permissions.hpp"

namespace com::zentravox {

/// A name begins with "b_" for what is granted or not, and with "i_" for a number. A reserved row has none.
struct Permission_Row {
    Permission id;
    const char* name = "";
    const char* description = "";
};

inline constexpr Permission permission_count = 258;

/// By ascending ID, without gaps.
extern const std::array<Permission_Row, permission_count> permission_catalogue;

} // namespace com::zentravox
