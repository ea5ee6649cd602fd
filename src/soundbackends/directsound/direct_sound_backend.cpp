#include "soundbackends/directsound/direct_sound_backend.hpp"

#include <stdexcept>

#include "soundbackends/directsound/text.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

/// DirectSound wants a window as the owner of a cooperative level. This one is never shown.
HWND create_message_window() {
    const HWND window = CreateWindowExW(0, L"BUTTON", L"Zentrapvox3_DirectSound", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (window) return window;
    const std::string failure = "CreateWindow error " + std::to_string(GetLastError());
    write_line(stderr, failure);
    throw std::runtime_error(failure);
}

template <class Context, class... Arguments>
int open_in(std::map<std::string, std::unique_ptr<Context>>& contexts, const Opening& opening, Stream_Format& format,
            Arguments&&... arguments) {
    if (contexts.contains(opening.device_id)) return ERR_DEVICE_ALREADY_OPEN;
    auto context = std::make_unique<Context>(opening, arguments...);
    if (const int error = context->open()) return error;
    format = context->format();
    contexts.emplace(opening.device_id, std::move(context));
    return ERR_OK;
}

template <class Contexts>
int check_opening(const Contexts& contexts, const Opening& opening) {
    const auto entry = contexts.find(opening.device_id);
    if (entry == contexts.end()) return ERR_DEVICE_NOT_OPEN;
    return entry->second->context_id() == opening.context_id ? ERR_OK : ERR_INVALID_CONTEXT_ID;
}

} // namespace

DirectSoundBackend::Timer_Resolution::Timer_Resolution(const Host& host) {
    TIMECAPS capabilities{};
    if (timeGetDevCaps(&capabilities, sizeof capabilities) != MMSYSERR_NOERROR) return;
    m_period = capabilities.wPeriodMin;
    if (m_period == 0) return;
    host.message(MESSAGELEVEL_DEBUG, "setting timer resolution to " + std::to_string(m_period) + "ms", "");
    timeBeginPeriod(m_period);
}

DirectSoundBackend::Timer_Resolution::~Timer_Resolution() {
    if (m_period != 0) timeEndPeriod(m_period);
}

DirectSoundBackend::DirectSoundBackend(const Host& host)
    : m_host(host), m_timer_resolution(m_host), m_window(create_message_window()), m_monitor(m_host) {}

template <class Operation>
int DirectSoundBackend::with_context(const Opening& opening, const Operation& operation) {
    const auto apply = [&](auto& contexts) -> int {
        if (const int error = check_opening(contexts, opening)) return error;
        return operation(contexts);
    };
    return opening.type == DEVICETYPE_PLAYBACK ? apply(m_open_playback) : apply(m_open_capture);
}

int DirectSoundBackend::enum_devices(int type, const Device_Visitor& visit) {
    if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
    const Device_List list = m_monitor.devices(static_cast<zvxsoundbackend_deviceType>(type));
    for (const auto& [id, name] : list.names) visit(id, name);
    return ERR_OK;
}

int DirectSoundBackend::get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) {
    if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
    const Device_List list = m_monitor.devices(static_cast<zvxsoundbackend_deviceType>(type));
    if (list.default_id.empty()) return ERR_NO_DEFAULT_FOUND;
    device = device_record(list.default_id, list.names.at(list.default_id));
    return ERR_OK;
}

int DirectSoundBackend::open_device(const Opening& opening, Stream_Format& format) {
    return opening.type == DEVICETYPE_PLAYBACK
               ? open_in(m_open_playback, opening, format, m_host, m_dsp_lock, m_window.get())
               : open_in(m_open_capture, opening, format, m_host, m_dsp_lock, m_open_playback);
}

int DirectSoundBackend::close_device(const Opening& opening) {
    return with_context(opening, [&](auto& contexts) {
        m_monitor.close_later(std::move(contexts.extract(opening.device_id).mapped()));
        return ERR_OK;
    });
}

int DirectSoundBackend::start_device(const Opening& opening) {
    return with_context(opening, [&](auto& contexts) { return contexts.at(opening.device_id)->start(); });
}

int DirectSoundBackend::stop_device(const Opening& opening) {
    return with_context(opening, [&](auto& contexts) {
        contexts.at(opening.device_id)->stop();
        return ERR_OK;
    });
}

int DirectSoundBackend::associate_aec_device(const Opening& capture, const char* playback_device_id,
                                             std::optional<Echo_Association>& association) {
    if (const int error = check_opening(m_open_capture, capture)) return error;
    CaptureDeviceContext& context = *m_open_capture.at(capture.device_id);
    if (!playback_device_id) {
        context.end_association();
        return ERR_OK;
    }
    return attempt(m_host, capture.device_id, [&] {
        // An open device may have settled on another format than its capabilities promise.
        const auto open = m_open_playback.find(playback_device_id);
        const auto format =
            open != m_open_playback.end() ? open->second->format() : probe_echo_format(playback_device_id);
        association = {format, static_cast<int>(context.associate(playback_device_id, format.channels))};
    });
}

int DirectSoundBackend::wait_for_closed_devices() {
    m_monitor.wait_for_closed_devices();
    return ERR_OK;
}

} // namespace com::zentravox::soundbackend::directsound
