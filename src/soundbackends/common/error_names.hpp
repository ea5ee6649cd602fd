#pragma once

#include <span>

namespace com::zentravox::soundbackend {

struct Error_Name {
    int code;
    const char* name;
};

/// Looks a code up among a plug-in's own names and then among those that all plug-ins share.
const char* error_name(int code, std::span<const Error_Name> own_names);

} // namespace com::zentravox::soundbackend
