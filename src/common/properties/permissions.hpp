#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace com::zentravox {

/// The number of a permission: 1 to 258, or with `needed_modify_power_bit` that of the power needed to change it.
using Permission = std::uint32_t;

/// The catalogue of permission names. It only names: it holds no values and decides nothing. Any thread may call it.
namespace CustomPermissions {

inline constexpr Permission needed_modify_power_bit = 0x8000;

/// The ID of an unknown name, and the end of an iteration.
inline constexpr Permission unknown_permission = 0xFFFFFFFF;

/// "unknown error code" for an unknown ID, and empty for a reserved one. A `_ref` text is never freed.
std::string getPermissionName(Permission id);
const char* getPermissionName_ref(Permission id);

/// "unknown permissionID" for an unknown ID, and empty for a reserved one or a needed modify power.
std::string getPermissionDescription(Permission id);
const char* getPermissionDescription_ref(Permission id);

bool isPermissionIDValid(Permission id);

/// Steps from 0 through the permissions, then through their needed modify powers, to `unknown_permission`.
Permission getPermissionNext(Permission id);

/// Case-sensitive.
Permission getPermissionID(std::string_view name);

} // namespace CustomPermissions
} // namespace com::zentravox
