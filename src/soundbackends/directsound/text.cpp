#include "soundbackends/directsound/text.hpp"

#include <audioclient.h>
#include <zentravox/soundbackend.h>

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>

namespace com::zentravox::soundbackend::directsound {
namespace {

struct Result_Text {
    HRESULT result;
    const char* text;
};

#define BY_NAME(result) \
    Result_Text {       \
        result, #result \
    }

constexpr Result_Text fixed_texts[]{
    {DSERR_CONTROLUNAVAIL, "The requested control is not available"},
    {DSERR_INVALIDCALL, "The call is not valid for the current state of this object"},
    {DSERR_PRIOLEVELNEEDED, "The function requires a higher priority level"},
    {DSERR_BADFORMAT, "The specified wave format is not supported"},
    {DSERR_NODRIVER, "No sound driver is available for use"},
    {DSERR_BUFFERLOST, "Buffer memory has been lost, and must be restored"},
    {DSERR_OTHERAPPHASPRIO, "Another dsound app has focus, preventing this call from succeeding"},
    {DSERR_UNINITIALIZED, "This object has not been initialized"},
    {MAKE_DSHRESULT(190), "Attempted to use DirectSound 8+ functionality on an older DirectSound object"},
    BY_NAME(AUDCLNT_E_NOT_INITIALIZED),
    BY_NAME(AUDCLNT_E_ALREADY_INITIALIZED),
    BY_NAME(AUDCLNT_E_WRONG_ENDPOINT_TYPE),
    BY_NAME(AUDCLNT_E_DEVICE_INVALIDATED),
    BY_NAME(AUDCLNT_E_NOT_STOPPED),
    BY_NAME(AUDCLNT_E_BUFFER_TOO_LARGE),
    BY_NAME(AUDCLNT_E_OUT_OF_ORDER),
    BY_NAME(AUDCLNT_E_UNSUPPORTED_FORMAT),
    BY_NAME(AUDCLNT_E_INVALID_SIZE),
    BY_NAME(AUDCLNT_E_DEVICE_IN_USE),
    BY_NAME(AUDCLNT_E_BUFFER_OPERATION_PENDING),
    BY_NAME(AUDCLNT_E_THREAD_NOT_REGISTERED),
    {AUDCLNT_ERR(0xD), "AUDCLNT_E_NO_SINGLE_PROCESS"}, // Newer headers have dropped it.
    BY_NAME(AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED),
    BY_NAME(AUDCLNT_E_ENDPOINT_CREATE_FAILED),
    BY_NAME(AUDCLNT_E_SERVICE_NOT_RUNNING),
    BY_NAME(AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED),
    BY_NAME(AUDCLNT_E_EXCLUSIVE_MODE_ONLY),
    BY_NAME(AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL),
    BY_NAME(AUDCLNT_E_EVENTHANDLE_NOT_SET),
    BY_NAME(AUDCLNT_E_INCORRECT_BUFFER_SIZE),
    BY_NAME(AUDCLNT_E_BUFFER_SIZE_ERROR),
    BY_NAME(AUDCLNT_E_CPUUSAGE_EXCEEDED),
};

#undef BY_NAME

int conversion_result(int written) {
    if (written > 0) return written;
    const bool too_small = GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    write_line(stderr, too_small ? "buffer too small" : lastErrorText());
    return too_small ? ERR_INIT_IMPL : ERR_OS_ERROR;
}

/// Without its line end. Empty if the system has none, and nothing if it does not convert.
std::optional<std::string> system_message(DWORD code) {
    std::array<wchar_t, 1024> wide{};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        wide.data(), wide.size(), nullptr);
    if (length == 0) return "";
    // Not through utf16ToUtf8, which comes here to describe its own failures.
    std::string text(3 * length, '\0');
    text.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), text.size(), nullptr, nullptr));
    if (text.empty()) return std::nullopt;
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

std::string describe_unknown(HRESULT result) {
    constexpr HRESULT dispatch_base = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200);
    if (result > dispatch_base && result < 0 && HRESULT_FACILITY(result) == FACILITY_ITF) {
        return "IDispatch error #" + std::to_string(result - dispatch_base);
    }
    std::ostringstream text;
    text << "Unknown error 0x" << std::hex << std::uppercase << result;
    return text.str();
}

} // namespace

void write_line(std::FILE* stream, const std::string& line) {
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
}

int utf8ToUtf16(const char* source, int source_length, wchar_t* destination, int capacity) {
    return conversion_result(MultiByteToWideChar(CP_UTF8, 0, source, source_length, destination, capacity));
}

int utf16ToUtf8(const wchar_t* source, int source_length, char* destination, int capacity) {
    return conversion_result(
        WideCharToMultiByte(CP_UTF8, 0, source, source_length, destination, capacity, nullptr, nullptr));
}

std::string guidToString(const GUID& guid) {
    std::array<wchar_t, sizeof("{00000000-0000-0000-0000-000000000000}")> wide{};
    std::array<char, wide.size()> text{};
    if (StringFromGUID2(guid, wide.data(), wide.size()) == 0) return {};
    return utf16ToUtf8(wide.data(), -1, text.data(), text.size()) > 0 ? text.data() : "";
}

std::string lastErrorText() {
    const DWORD code = GetLastError();
    return "error " + std::to_string(static_cast<int>(code)) + ": " + system_message(code).value_or("");
}

std::string hresultText(HRESULT result) {
    const auto row = std::ranges::find(fixed_texts, result, &Result_Text::result);
    if (row != std::end(fixed_texts)) return row->text;
    const auto message = system_message(result);
    if (!message) return "Error in utf16 conversion of com error message for HRESULT " + std::to_string(result);
    return (message->empty() ? describe_unknown(result) : *message) + " (" + std::to_string(result) + ")";
}

} // namespace com::zentravox::soundbackend::directsound
