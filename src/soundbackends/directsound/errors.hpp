#pragma once

#include <optional>
#include <string>

#include "soundbackends/common/error_names.hpp"
#include "soundbackends/common/host.hpp"
#include "soundbackends/directsound/windows.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The codes that this plug-in adds to the interface's.
enum Direct_Sound_Error {
    ERR_GETTING_ID = -105,
    ERR_DEVICE_GETBUFFER = -122,
    ERR_DEVICE_ACTIVATE = -123,
    ERR_DEVICE_GETMIXFORMAT = -126,
    ERR_NO_DEFAULT_FOUND = -201,
    ERR_DEVICE_GUID = -202,
    ERR_GET_CURRENT_POSITION = -203,
    ERR_LOCK = -204,
    ERR_UNLOCK = -205,
    ERR_DIRECTSOUNDCAPTURECREATE8 = -206,
    ERR_CREATECAPTUREBUFFER = -207,
    ERR_CREATECAPTUREBUFFER_INTF = -208,
    ERR_GET_FORMAT = -209,
    ERR_ECHO_DEV_NOT_FOUND = -210,
    ERR_GET_FORMAT_1 = -211,
    ERR_GET_FORMAT_2 = -212,
    ERR_GET_FORMAT_3 = -213,
    ERR_GET_FORMAT_4 = -214,
    ERR_GET_FORMAT_5 = -215,
    ERR_PLAYBACK_STOP = -220,
    ERR_PLAYBACK_START = -221,
    ERR_CAPTURE_STOP = -222,
    ERR_CAPTURE_START = -223,
    ERR_RESTORE = -224,
    ERR_GET_STATUS = -225,
    ERR_CREATEBUFFER = -226,
    ERR_CREATEPRIMARYBUFFER = -227,
    ERR_DIRECTSOUNDCREATE8 = -228,
    ERR_SETCOOPERATIVELEVEL = -229,
    ERR_GET_CAPS = -230,
    ERR_CAPTURE_FORMAT_NOT_SUPPORTED = -231,
    ERR_CALL_OUT_OF_ORDER = -232,
    ERR_UNKNOWN = -233,
    ERR_GET_SPEAKER_CONFIG = -234,
};

inline constexpr Error_Name error_names[]{
    {ERR_INIT_IMPL, "INIT_IMPL"},
    {ERR_INIT_ALSA_IMPL, "INIT_ALSA_IMPL"},
    {ERR_INVALID_CONTEXT_ID, "INVALID_CONTEXT_ID"},
    {ERR_SOUNDBACKEND, "SOUNDBACKEND"},
    {ERR_GETTING_ID, "GETTING_ID"},
    {ERR_DEVICE_GETBUFFER, "DEVICE_GETBUFFER"},
    {ERR_DEVICE_ACTIVATE, "DEVICE_ACTIVATE"},
    {ERR_DEVICE_GETMIXFORMAT, "DEVICE_GETMIXFORMAT"},
    {ERR_NO_DEFAULT_FOUND, "NO_DEFAULT_FOUND"},
    {ERR_DEVICE_GUID, "DEVICE_GUID"},
    {ERR_GET_CURRENT_POSITION, "GET_CURRENT_POSITION"},
    {ERR_LOCK, "LOCK"},
    {ERR_UNLOCK, "UNLOCK"},
    {ERR_DIRECTSOUNDCAPTURECREATE8, "DIRECTSOUNDCAPTURECREATE8"},
    {ERR_CREATECAPTUREBUFFER, "CREATECAPTUREBUFFER"},
    {ERR_CREATECAPTUREBUFFER_INTF, "CREATECAPTUREBUFFER_INTF"},
    {ERR_GET_FORMAT, "GET_FORMAT"},
    {ERR_ECHO_DEV_NOT_FOUND, "ECHO_DEV_NOT_FOUND"},
    {ERR_GET_FORMAT_1, "GET_FORMAT_1"},
    {ERR_GET_FORMAT_2, "GET_FORMAT_2"},
    {ERR_GET_FORMAT_3, "GET_FORMAT_3"},
    {ERR_GET_FORMAT_4, "GET_FORMAT_4"},
    {ERR_GET_FORMAT_5, "GET_FORMAT_5"},
    {ERR_PLAYBACK_STOP, "PLAYBACK_STOP"},
    {ERR_PLAYBACK_START, "PLAYBACK_START"},
    {ERR_CAPTURE_STOP, "CAPTURE_STOP"},
    {ERR_CAPTURE_START, "CAPTURE_START"},
    {ERR_RESTORE, "RESTORE"},
    {ERR_GET_STATUS, "GET_STATUS"},
    {ERR_CREATEBUFFER, "CREATEBUFFER"},
    {ERR_CREATEPRIMARYBUFFER, "CREATEPRIMARYBUFFER"},
    {ERR_DIRECTSOUNDCREATE8, "DIRECTSOUNDCREATE8"},
    {ERR_SETCOOPERATIVELEVEL, "SETCOOPERATIVELEVEL"},
    {ERR_GET_CAPS, "GET_CAPS"},
    {ERR_CAPTURE_FORMAT_NOT_SUPPORTED, "CAPTURE_FORMAT_NOT_SUPPORTED"},
    {ERR_CALL_OUT_OF_ORDER, "CALL_OUT_OF_ORDER"},
    {ERR_UNKNOWN, "UNKNOWN"},
    {ERR_GET_SPEAKER_CONFIG, "GET_SPEAKER_CONFIG"},
};

/// The code's name, the result's text and the result's number.
std::string error_line(int code, HRESULT result);

/// Ends a sequence of DirectSound calls. It travels no further than `attempt`.
struct Failure {
    int code;
    std::optional<HRESULT> result; ///< Absent if there is nothing to tell the log.
};

inline void check(HRESULT result, int code) {
    if (FAILED(result)) throw Failure{code, result};
}

/// Runs steps on a device. Returns ERR_OK or the code of their failure, whose error line goes to the host.
template <class Steps>
int attempt(const Host& host, const std::string& device_id, const Steps& steps) {
    try {
        steps();
        return ERR_OK;
    } catch (const Failure& failure) {
        if (failure.result) {
            host.message(MESSAGELEVEL_ERROR, error_line(failure.code, *failure.result), device_id.c_str());
        }
        return failure.code;
    } catch (const std::exception& failure) {
        host.message(MESSAGELEVEL_ERROR, failure.what(), device_id.c_str());
        return ERR_OS_ERROR;
    }
}

} // namespace com::zentravox::soundbackend::directsound
