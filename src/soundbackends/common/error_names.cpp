#include "soundbackends/common/error_names.hpp"

#include <zentravox/soundbackend.h>

#include <algorithm>

namespace com::zentravox::soundbackend {
namespace {

constexpr Error_Name shared_names[]{
    {ERR_OK, "OK"},
    {ERR_OS_ERROR, "OS_ERROR"},
    {ERR_NOTSUPPORTED, "NOTSUPPORTED"},
    {ERR_UNKNOWN_DEVICETYPE, "UNKNOWN_DEVICETYPE"},
    {ERR_INVALID_PARAM, "INVALID_PARAM"},
    {ERR_NOT_IMPLEMENTED, "NOT_IMPLEMENTED"},
    {ERR_NOT_CONNECTED, "NOT_CONNECTED"},
    {ERR_NOT_INITIALIZED_YET, "NOT_INITIALIZED_YET"},
    {ERR_DEVICE_ALREADY_OPEN, "DEVICE_ALREADY_OPEN"},
    {ERR_DEVICE_NOT_OPEN, "DEVICE_NOT_OPEN"},
    {ERR_GETTING_DEVICE, "GETTING_DEVICE"},
    {ERR_DEVICE_INITIALIZE, "DEVICE_INITIALIZE"},
    {ERR_START, "START"},
    {ERR_ALREADY_STARTED, "ALREADY_STARTED"},
    {ERR_NOT_STARTED, "NOT_STARTED"},
    {ERR_STOP, "STOP"},
    {ERR_ALREADY_STOPPED, "ALREADY_STOPPED"},
    {ERR_ECHO_DEV_NOT_OPEN, "ECHO_DEV_NOT_OPEN"},
};

} // namespace

const char* error_name(int code, std::span<const Error_Name> own_names) {
    for (const auto names : {own_names, std::span<const Error_Name>(shared_names)}) {
        const auto row = std::ranges::find(names, code, &Error_Name::code);
        if (row != names.end()) return row->name;
    }
    return "unknown error";
}

} // namespace com::zentravox::soundbackend
